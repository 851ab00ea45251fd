#!/usr/bin/env bash
# The headless help build outlives a Scilab that hangs while starting: a
# stand-in `scilab` on the PATH hangs on chosen starts, and the build must
# start it again after the deadline, pass on Scilab's own exit status, and
# give up with a sentence after three hung starts.
#   usage: check_help_build_retry.sh TOOLBOX_ROOT
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Hangs on the starts listed in $work/hang (1 = the first), else exits with
# the status in $work/status; counts its starts in $work/starts.
cat >"$work/bin/scilab" <<STANDIN
#!/bin/sh
n=\$(( \$(cat "$work/starts" 2>/dev/null || echo 0) + 1 ))
echo "\$n" >"$work/starts"
echo "start \$n"
grep -qx "\$n" "$work/hang" && exec sleep 60
exit \$(cat "$work/status")
STANDIN
chmod +x "$work/bin/scilab"
failures=0
# hung starts | Scilab's status | expected exit | starts | notes of a new start | in the log
cases=(
    "|0|0|1|0|start 1"
    "1|0|0|2|1|start 2"
    "1 2|3|3|3|2|start 3"
    "1 2 3|0|124|3|2|three times"
)
for case in "${cases[@]}"; do
    IFS='|' read -r hang status expected_exit expected_starts expected_notes expected_log <<<"$case"
    printf '%s\n' $hang >"$work/hang"
    echo "$status" >"$work/status"
    rm -f "$work/starts"
    PATH="$work/bin:$PATH" SONO_HELP_BUILD_DEADLINE=1 "$root/help/build_headless.sh" "$work/log" >"$work/said"
    exit_status=$?
    starts=$(cat "$work/starts")
    if [ "$exit_status" != "$expected_exit" ] || [ "$starts" != "$expected_starts" ] ||
        ! grep -q "$expected_log" "$work/log"; then
        echo "hung starts '$hang', status $status: exit $exit_status (expected $expected_exit)," \
            "$starts starts (expected $expected_starts); log:"
        cat "$work/log"
        failures=$((failures + 1))
    fi
    notes=$(grep -c "starting it again" "$work/said")
    if [ "$notes" != "$expected_notes" ]; then
        echo "hung starts '$hang': $notes notes of a new start (expected $expected_notes)"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "help build retries: all cases hold"
exit $((failures > 0))
