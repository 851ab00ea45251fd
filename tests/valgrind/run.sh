#!/usr/bin/env bash
# Runs tests/valgrind/scenario.sce in scilab-cli under memcheck (scilab-cli's
# own -profiling option) and judges only what concerns the toolbox: any
# error or leak record whose stack, or the stack of the block it is about,
# runs through libsonocore, libsonogate or libsonohost (or their sources).
# Scilab's own thousands of records are counted, not judged.
#   usage: run.sh SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR
set -u
scilab=$1
root=$(cd "$2" && pwd)
libdir=$(cd "$3" && pwd)
here=$root/tests/valgrind
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/memcheck.log

export JACK_NO_START_SERVER=1
# Never the machine's ALSA configuration: its plugins (libasound2-plugins)
# would be loaded into the session and bring records of their own.
export ALSA_CONFIG_PATH=$root/tests/alsa/no_devices.conf
# Overrides of scilab-cli's defaults: reachable blocks are Scilab's business,
# origins and self-modifying-code checks only cost time, and full source
# paths let a frame be told for the toolbox's by its folder.
export SCILAB_VALGRIND_OPT="--show-reachable=no --track-origins=no --smc-check=stack
    --num-callers=40 --fullpath-after= --suppressions=$here/sono.supp --log-file=$log"
code="sono_libdir = '$libdir'; exec('$root/loader.sce', -1); clear sono_libdir;
    exec('$here/scenario.sce', -1);"
"$scilab" -profiling -nb -quit -e "$code" >"$work/out.txt" 2>&1 </dev/null
status=$?
if [ "$status" -ne 0 ] || ! grep -q 'sono valgrind scenario: complete' "$work/out.txt"; then
    echo "valgrind: the scenario did not run to its end (exit status $status)"
    grep -v '^ALSA lib\|^Cannot connect\|^jack server\|^JackShm' "$work/out.txt" | sed 's/^/    /'
    exit 1
fi

# Records are the paragraphs of the log, each line prefixed by ==PID==.
awk -v RS='==[0-9]+== *\n' -v root="$root" -v found="$work/found.txt" '
    index($0, root "/library/") || index($0, root "/gateway/") || index($0, root "/host/") ||
    index($0, root "/common/") || /libsono(core|gate|host)/ {
        if ($0 ~ /(Invalid|uninitialised|Uninitialised|Mismatched|overlap|unaddressable|are (definitely|indirectly|possibly) lost|Source and destination|Syscall param|Argument .* of function)/) {
            print > found
            print "" > found
        }
    }' "$log"

grep -h 'ERROR SUMMARY\|definitely lost:\|indirectly lost:\|possibly lost:' "$log" |
    sed 's/^==[0-9]*== */    all of Scilab: /'
if [ -s "$work/found.txt" ]; then
    echo "valgrind: records that involve the toolbox (first frames of each):"
    awk -v RS= '{ n = split($0, L, "\n"); for (i = 1; i <= n && i <= 14; i++) print substr(L[i], 1, 180); print "" }' \
        "$work/found.txt"
    echo "valgrind: 0 passed, 1 failed"
    exit 1
fi
echo "valgrind: no error or leak record involves the toolbox"
echo "valgrind: 1 passed, 0 failed"
