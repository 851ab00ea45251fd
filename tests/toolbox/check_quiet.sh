#!/usr/bin/env bash
# One pa_getdevicecount() in scilab-cli writes nothing on stderr: with the
# system's ALSA configuration as it is, with the ALSA plugins' configuration
# hidden (as on a machine without libasound2-plugins; root only), and with a
# JACK dummy server running or not. With SONO_VERBOSE=1 the libraries'
# diagnostics appear again. Opens that PortAudio refuses write nothing on
# stderr either, unless SONO_VERBOSE=1.
#   usage: check_quiet.sh SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR
set -u
scilab=$1
root=$(cd "$2" && pwd)
libdir=$(cd "$3" && pwd)

# As root, the run gets mount namespace of its own: a private /dev/shm for
# JACK's registry, and a place to hide the plugins' configuration.
if [ "$(id -u)" -eq 0 ] && [ -z "${SONO_QUIET_PRIVATE:-}" ]; then
    exec env SONO_QUIET_PRIVATE=1 unshare -m --propagation private \
        sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
fi

export JACK_NO_START_SERVER=1
unset ALSA_CONFIG_PATH SONO_VERBOSE
work=$(mktemp -d)
jackpid=
cleanup() {
    [ -n "$jackpid" ] && kill "$jackpid" 2>/dev/null && wait "$jackpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0

# Runs one pa_getdevicecount() after the loader; its stderr lands in $work/err.
count_devices() {
    timeout 120 "$scilab" -nb -quit -e "sono_libdir = '$libdir'; exec('$root/loader.sce', -1);
        mprintf('devices %d\n', pa_getdevicecount());" >"$work/out" 2>"$work/err" </dev/null
}

expect_quiet() {
    local what=$1
    count_devices
    if [ -s "$work/err" ] || ! grep -q '^devices ' "$work/out"; then
        failed=$((failed + 1))
        echo "FAIL $what: $(wc -l <"$work/err") stderr lines, $(cat "$work/out")"
        head -n 5 "$work/err" | sed 's/^/    /'
    else
        passed=$((passed + 1))
        echo "PASS $what ($(grep '^devices ' "$work/out"))"
    fi
}

expect_verbose() {
    local what=$1 pattern=$2
    SONO_VERBOSE=1 count_devices
    if grep -q "$pattern" "$work/err"; then
        passed=$((passed + 1))
        echo "PASS $what ($(wc -l <"$work/err") stderr lines)"
    else
        failed=$((failed + 1))
        echo "FAIL $what: no \"$pattern\" on stderr"
        head -n 5 "$work/err" | sed 's/^/    /'
    fi
}

# No server of this name runs: libjack has something to complain about.
export JACK_DEFAULT_SERVER="sono-quiet-none-$$"
expect_quiet "no JACK server"
expect_verbose "SONO_VERBOSE=1 lets libjack through" "Cannot connect to server"

# Opens that PortAudio refuses (more channels than the device has) print its
# failed checks ("Expression '...' failed in ...") on stderr, which the
# toolbox keeps off; the commands' own output and errors stay as they are.
refused_opens() {
    sed -e "s|@PLAYBACK_FILE@|$work/out.raw|" -e "s|@CAPTURE_FILE@|$work/in.raw|" \
        "$root/etc/virtual-device/asound.conf.in" >"$work/asound.conf"
    : >"$work/in.raw"
    ALSA_CONFIG_PATH=$work/asound.conf timeout 120 "$scilab" -nb -quit -e "sono_libdir = '$libdir';
        exec('$root/loader.sce', -1);
        [ok, why] = pa_isformatsupported(0, 44100, 300); mprintf('format %s\n', why);
        execstr('pa_playwav(zeros(10, 300), 44100, 0)', 'errcatch'); mprintf('play %s\n', lasterror());" \
        >"$work/out" 2>"$work/err" </dev/null
}
refused_opens
if [ -s "$work/err" ] || ! grep -q '^format Invalid number of channels$' "$work/out" ||
    ! grep -q '^play pa_playwav: error: "Invalid number of channels".$' "$work/out"; then
    failed=$((failed + 1))
    echo "FAIL refused opens: $(wc -l <"$work/err") stderr lines; stdout: $(tr '\n' '|' <"$work/out")"
    head -n 5 "$work/err" | sed 's/^/    /'
else
    passed=$((passed + 1))
    echo "PASS refused opens print nothing on stderr"
fi
SONO_VERBOSE=1 refused_opens
if grep -q "^Expression '.*' failed in 'src/hostapi/alsa/pa_linux_alsa.c'" "$work/err"; then
    passed=$((passed + 1))
    echo "PASS SONO_VERBOSE=1 lets PortAudio's failed checks through ($(wc -l <"$work/err") stderr lines)"
else
    failed=$((failed + 1))
    echo "FAIL SONO_VERBOSE=1: no failed check of PortAudio's on stderr"
fi

if [ -n "${SONO_QUIET_PRIVATE:-}" ] && [ -d /etc/alsa/conf.d ]; then
    mount -t tmpfs tmpfs /etc/alsa/conf.d
    expect_quiet "no JACK server, no ALSA plugin configuration"
    umount /etc/alsa/conf.d
else
    echo "SKIP without the ALSA plugins' configuration (needs root)"
fi

if [ -n "${SONO_QUIET_PRIVATE:-}" ] && command -v jackd >/dev/null; then
    export JACK_DEFAULT_SERVER="sono-quiet-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 \
        </dev/null >"$work/jackd.log" 2>&1 &
    jackpid=$!
    for _ in $(seq 200); do
        timeout 10 jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && break
        sleep 0.05
    done
    if timeout 10 jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1; then
        expect_quiet "JACK server running"
        if [ -d /etc/alsa/conf.d ]; then
            mount -t tmpfs tmpfs /etc/alsa/conf.d
            expect_quiet "JACK server running, no ALSA plugin configuration"
            umount /etc/alsa/conf.d
        fi
    else
        failed=$((failed + 1))
        echo "FAIL jackd did not start:"
        sed 's/^/    /' "$work/jackd.log"
    fi
else
    echo "SKIP with a JACK server (needs root for a private /dev/shm)"
fi

echo "quiet: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
