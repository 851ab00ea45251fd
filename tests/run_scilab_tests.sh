#!/usr/bin/env bash
# Runs every tests/unit_tests/*.tst in scilab-cli, each in a fresh
# interpreter, after loading the toolbox. Where the full Scilab is installed
# the tests run under Scilab's own test_run (tests/toolbox/test_run.sh); this
# runner is kept for what test_run cannot do: run on scilab-cli alone (test_run
# starts the full `scilab`), and show a failing test's message, traceback and
# line of the .tst file at once. A test passes when the script runs to its end without an error, which
# the interpreter's exit status tells; what a test prints on stderr (ALSA's
# and JACK's diagnostics among others) does not fail it. A failing assertion
# prints its message, the interpreter's traceback and the test's line.
#   usage: run_scilab_tests.sh SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR [TEST ...]
set -u
# The JACK servers of the tests register in a /dev/shm of this run's own.
if [ "${SONO_PRIVATE_SHM:-}" != 1 ]; then
    exec "$(dirname "$0")/private_shm.sh" "$0" "$@"
fi
scilab=$1
root=$2
libdir=$3
shift 3
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    tests=("$root"/tests/unit_tests/*.tst)
fi
export JACK_NO_START_SERVER=1
# Every test starts without devices, never with the machine's ALSA
# configuration; a test that wants devices names its own.
export ALSA_CONFIG_PATH=$root/tests/alsa/no_devices.conf
# The build's programs, beside its libraries (tests run some of them).
export SONO_TEST_BIN=${SONO_TEST_BIN:-$(dirname "$libdir")/bin}
noise='^ALSA lib\|^Cannot connect to server\|^jack server is not running\|^JackShmReadWritePtr'
passed=0
failed=0
for test in "${tests[@]}"; do
    name=$(basename "$test" .tst)
    log=$(mktemp)
    # Without errcatch an error ends the interpreter (-quit) with a non-zero
    # status after printing where it happened.
    scilab_code="sono_libdir = '$libdir'; exec('$root/loader.sce', -1); clear sono_libdir;
        exec('$test', -1);"
    if timeout 600 "$scilab" -nb -quit -e "$scilab_code" >"$log" 2>&1 </dev/null; then
        passed=$((passed + 1))
        echo "PASS $name"
    else
        status=$?
        failed=$((failed + 1))
        if [ "$status" -eq 124 ]; then
            echo "FAIL $name (timed out)"
        else
            echo "FAIL $name (exit status $status)"
        fi
        grep -v "$noise" "$log" | sed 's/^/    /'
        line=$(grep -o "at line *[0-9]* of executed file .*/$name\.tst" "$log" | head -n 1 | awk '{print $3}')
        if [ -n "$line" ]; then
            printf '    %s:%s: %s\n' "$name.tst" "$line" "$(sed -n "${line}p" "$test" | sed 's/^ *//')"
        fi
    fi
    rm -f "$log"
done
echo "scilab: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
