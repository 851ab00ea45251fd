#!/usr/bin/env bash
# Runs tests/soak/soak.sce in one scilab-cli session and prints its figures.
#   usage: run.sh SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR
set -u
scilab=$1
root=$(cd "$2" && pwd)
libdir=$(cd "$3" && pwd)
export JACK_NO_START_SERVER=1
export ALSA_CONFIG_PATH=$root/tests/alsa/no_devices.conf
code="sono_libdir = '$libdir'; exec('$root/loader.sce', -1); clear sono_libdir;
    exec('$root/tests/soak/soak.sce', -1);"
out=$(timeout 600 "$scilab" -nb -quit -e "$code" 2>/dev/null </dev/null)
status=$?
echo "$out"
if [ "$status" -ne 0 ] || ! grep -q 'sono soak: complete' <<<"$out"; then
    echo "soak: 0 passed, 1 failed (exit status $status)"
    exit 1
fi
echo "soak: 1 passed, 0 failed"
