#!/usr/bin/env bash
# Prints the toolbox's command names, one a line, as gateway/commands.def lists them.
#   usage: command_names.sh TOOLBOX_ROOT
sed -n 's/^SONO_\(NUMBERED_\)\{0,1\}COMMAND(\([a-z_0-9]*\), [A-Z_]*)$/\2/p' "$1/gateway/commands.def"
