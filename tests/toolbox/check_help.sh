#!/usr/bin/env bash
# Checks the help pages: every page is well-formed XML whose refentry id is
# its file name (Scilab's help builder links pages by that id), and every
# command and function of the toolbox has a page.
#   usage: check_help.sh TOOLBOX_ROOT
set -u
root=$1
status=0
pages=("$root"/help/en_US/*.xml)
for page in "${pages[@]}"; do
    if ! xmllint --noout "$page"; then
        status=1
        continue
    fi
    id=$(xmllint --xpath 'string(/*[local-name()="refentry"]/@*[local-name()="id"])' "$page")
    if [ "$id" != "$(basename "$page" .xml)" ]; then
        echo "$page: refentry id is '$id', not the file's name"
        status=1
    fi
done
for name in $("$(dirname "$0")/command_names.sh" "$root"); do
    [ -f "$root/help/en_US/$name.xml" ] || { echo "no help page for $name"; status=1; }
done
for sci in "$root"/macros/*.sci; do
    name=$(basename "$sci" .sci)
    case $name in *_format) continue ;; esac
    [ -f "$root/help/en_US/$name.xml" ] || { echo "no help page for $name"; status=1; }
done
echo "help: ${#pages[@]} pages checked"
exit $status
