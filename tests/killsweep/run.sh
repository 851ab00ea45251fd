#!/usr/bin/env bash
# The kill sweep: a JACK dummy server SIGKILLed at 20 points across the end
# of a 1 s pa_playwav, of a 1 s pa_recordwav, and across a loop of
# pa_getdevicecount(), each point run 3 times in a fresh scilab-cli. Counts
# the runs that crashed Scilab (killed by a signal: PortAudio's assertions
# abort) or hung it (no answer within 60 s), and names where. Each run has a
# private /dev/shm (so it needs root), its own server name and its own ALSA
# configuration. Not part of the test run: it takes minutes.
#   usage: tests/killsweep/run.sh TOOLBOX_ROOT LIBRARY_DIR [RUNS_PER_POINT] [PARALLEL]
set -u
root=$(cd "$1" && pwd)
libdir=$(cd "$2" && pwd)
runs=${3:-3}
parallel=${4:-4}
work=$(mktemp -d)
trap '[ -n "${SONO_SWEEP_KEEP:-}" ] || rm -rf "$work"' EXIT

# One run: SCENARIO POINT RUN. Prints "SCENARIO POINT RUN OUTCOME".
one_run() {
    local scenario=$1 point=$2 run=$3
    local dir="$work/$scenario-$point-$run"
    mkdir -p "$dir"
    cat >"$dir/asound.conf" <<CONF
pcm.filedev { type file slave.pcm { type null } file "$dir/out.raw" format "raw" }
pcm.!default { type plug slave { pcm "filedev" format FLOAT_LE } }
CONF
    local delay command
    case $scenario in
        play)
            delay=$(awk -v p="$point" 'BEGIN { printf "%.3f", 0.85 + 0.025 * p }')
            command='pa_playwav(zeros(48000, 2), 48000, jack)' ;;
        record)
            delay=$(awk -v p="$point" 'BEGIN { printf "%.3f", 0.85 + 0.025 * p }')
            command='y = pa_recordwav(48000, 48000, 2, jack)' ;;
        query)
            delay=$(awk -v p="$point" 'BEGIN { printf "%.3f", 0.05 * p }')
            command='for i = 1:40, n = pa_getdevicecount(); end' ;;
    esac
    cat >"$dir/run.sce" <<SCE
jack = find(pa_deviceinfo() == "system") - 1;
unix("(sleep $delay; kill -KILL \$(cat $dir/jackd.pid)) >/dev/null 2>&1 &");
execstr("$command", "errcatch");
n = pa_getdevicecount();
mprintf("survived\n");
SCE
    local server="sonosweep$$x$scenario$point$run"
    unshare -m --propagation private sh -c '
        mount -t tmpfs tmpfs /dev/shm || exit 90
        export ALSA_CONFIG_PATH="$1/asound.conf" JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="$2"
        jackd --no-realtime -n "$2" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$1/jackd.log" 2>&1 &
        echo $! >"$1/jackd.pid"
        for i in $(seq 200); do jack_lsp -s "$2" >/dev/null 2>&1 && break; sleep 0.05; done
        timeout -s KILL ${SONO_SWEEP_TIMEOUT:-60} scilab-cli -nb -quit -e "sono_libdir = '"'"'$4'"'"'; exec('"'"'$3/loader.sce'"'"', -1); clear sono_libdir; exec('"'"'$1/run.sce'"'"', -1);" \
            >"$1/scilab.log" 2>&1 </dev/null
        status=$?
        kill -KILL "$(cat "$1/jackd.pid")" 2>/dev/null
        exit $status' sh "$dir" "$server" "$root" "$libdir"
    local status=$?
    local outcome
    if grep -q '^survived' "$dir/scilab.log"; then
        outcome=ok
    elif [ "$status" -eq 137 ]; then
        outcome=hung
    elif [ "$status" -gt 128 ] || grep -q 'A fatal error has been detected' "$dir/scilab.log"; then
        # Scilab reports a fatal signal (PortAudio's failed assertions abort)
        # and exits with a status of its own.
        where=$(grep -o '[a-z_]*\.c:[0-9]*: [A-Za-z_]*' "$dir/scilab.log" | head -n 1)
        outcome="crashed(${where:-status $status})"
    else
        outcome="failed(status $status)"
    fi
    echo "$scenario $point $run $outcome"
}
export -f one_run
export work root libdir

for scenario in play record query; do
    for point in $(seq 0 19); do
        for run in $(seq 1 "$runs"); do
            echo "$scenario $point $run"
        done
    done
done | xargs -P "$parallel" -n 3 bash -c 'one_run "$@"' _ | tee "$work/results"

echo "kill sweep ($runs runs per point, 20 points per scenario):"
for scenario in play record query; do
    total=$(grep -c "^$scenario " "$work/results")
    crashed=$(grep "^$scenario " "$work/results" | grep -c crashed)
    hung=$(grep "^$scenario " "$work/results" | grep -c hung)
    failed=$(grep "^$scenario " "$work/results" | grep -c failed)
    echo "  $scenario: $total runs, $crashed crashed, $hung hung, $failed failed otherwise"
    grep "^$scenario " "$work/results" | grep -o 'crashed([^)]*)' | sort | uniq -c | sed 's/^/      /'
done
