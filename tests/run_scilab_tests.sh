#!/usr/bin/env bash
# Runs every tests/unit_tests/*.tst in scilab-cli, each in a fresh
# interpreter, after loading the toolbox. scilab-cli alone cannot run
# Scilab's test_run (it starts the full `scilab`), so this runner does its
# job: a test passes when the script runs to its end without an error; a
# failing assertion prints the assertion and fails the run.
#   usage: run_scilab_tests.sh SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR [TEST ...]
set -u
scilab=$1
root=$2
libdir=$3
shift 3
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    tests=("$root"/tests/unit_tests/*.tst)
fi
export JACK_NO_START_SERVER=1
# The build's programs, beside its libraries (tests run some of them).
export SONO_TEST_BIN=${SONO_TEST_BIN:-$(dirname "$libdir")/bin}
passed=0
failed=0
for test in "${tests[@]}"; do
    name=$(basename "$test" .tst)
    log=$(mktemp)
    # The test body runs inside execstr so that an error is caught, printed
    # with its message, and turned into a non-zero exit status.
    scilab_code="sono_libdir = '$libdir'; exec('$root/loader.sce', -1); clear sono_libdir;
        r = exec('$test', 'errcatch', -1);
        if r <> 0 then
            m = lasterror();
            mprintf('%s\n', m);
        end
        exit(bool2s(r <> 0));"
    if timeout 600 "$scilab" -nb -quit -e "$scilab_code" >"$log" 2>&1 </dev/null; then
        passed=$((passed + 1))
        echo "PASS $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name"
        grep -v '^ALSA lib\|^Cannot connect to server\|^jack server is not running\|^JackShmReadWritePtr' "$log" | sed 's/^/    /'
    fi
    rm -f "$log"
done
echo "scilab: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
