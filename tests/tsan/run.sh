#!/usr/bin/env bash
# The integration tests that play and record on a JACK dummy server (started
# by the tests), built with ThreadSanitizer (SONO_TSAN): the callback runs on
# PortAudio's audio thread while the engine waits on the caller's; and the
# mixer's unit tests of two threads. Any report
# fails the run; each one is printed.
#   usage: run.sh TSAN_BUILD_DIR
set -u
# The JACK servers of the tests register in a /dev/shm of this run's own.
if [ "${SONO_PRIVATE_SHM:-}" != 1 ]; then
    exec "$(dirname "$0")/../private_shm.sh" "$0" "$@"
fi
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export JACK_NO_START_SERVER=1
export ALSA_CONFIG_PATH=$(cd "$(dirname "$0")/../alsa" && pwd)/no_devices.conf
# PortAudio and libjack are not instrumented; their own locking goes through
# pthread calls, which TSan intercepts, so no suppression is needed. On the
# file device (not run here) streams race nothing either, but the slower
# instrumented callback changes how much silence ALSA pads in.
TSAN_OPTIONS="log_path=$work/tsan exitcode=66 halt_on_error=0 second_deadlock_stack=1" \
    "$build/bin/sono_integration_tests" --gtest_brief=1 --gtest_filter='*OnJack*' \
    >"$work/out.txt" 2>&1
status=$?
# The mixer's audio thread mixing while the interpreter's thread schedules
# and cancels, on the test doubles.
if [ -x "$build/bin/sono_unit_tests" ]; then
    TSAN_OPTIONS="log_path=$work/tsan exitcode=66 halt_on_error=0 second_deadlock_stack=1" \
        "$build/bin/sono_unit_tests" --gtest_brief=1 --gtest_filter='MixerRealtime.*' >>"$work/out.txt" 2>&1 ||
        status=$?
fi
grep -v '^ALSA lib\|^Cannot connect\|^jack server\|^JackShm' "$work/out.txt" | tail -n 5
if compgen -G "$work/tsan.*" >/dev/null; then
    cat "$work"/tsan.*
    echo "tsan: 0 passed, 1 failed (ThreadSanitizer reports above)"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "tsan: 0 passed, 1 failed (exit status $status)"
    exit 1
fi
echo "tsan: no ThreadSanitizer report"
echo "tsan: 1 passed, 0 failed"
