#!/bin/sh
# Builds the help pages (help/builder_help.sce) in a full Scilab without a
# display, for the set-up and for a builder run by a Scilab without Java.
# Scilab 6.1 now and then never finishes starting in this mode (about one
# start in thirty: its Tcl thread and its main thread each wait for the
# other's signal), so every try has a deadline, and a try that misses it is
# made again, three tries in all. Scilab's messages go to LOG (those of the
# last try).
#   usage: build_headless.sh LOG
#   exit status: Scilab's, or 124 when every try missed the deadline
log=$1
script=$(dirname "$0")/builder_help.sce
deadline=${SONO_HELP_BUILD_DEADLINE:-120}
try=1
while :; do
    SCI_DISABLE_TK=1 SCI_JAVA_ENABLE_HEADLESS=1 timeout --kill-after=10 "$deadline" \
        scilab -nw -nb -quit -f "$script" >"$log" 2>&1 </dev/null
    status=$?
    # 124: the deadline passed; 137: it had to be killed as well.
    [ "$status" -eq 124 ] || [ "$status" -eq 137 ] || exit "$status"
    if [ "$try" -eq 3 ]; then
        echo "sono: the headless Scilab did not finish within ${deadline} s, three times" >>"$log"
        exit 124
    fi
    echo "sono: the headless Scilab did not finish within ${deadline} s; starting it again"
    try=$((try + 1))
done
