#!/usr/bin/env bash
# What a device given by name, or a channel map, costs beside the same call
# by device number without options, in one scilab-cli session on a JACK dummy
# server of its own (48 kHz, 256-frame periods, 2 ports each way) and no
# ALSA device: pa_playwav of 1 ms, pa_playrec of 1 ms with pa_wait, and
# pa_recordwav of 1 ms with and without "inchannels". Each pair runs
# interleaved (A B A B ...), after one call of each that is not counted;
# prints the medians in milliseconds and their difference. A start of
# PortAudio on JACK costs about 0.1 s, so a difference near 0 says that the
# name or the map costs no start of its own.
#   usage: tests/bench/names_vs_numbers.sh [--calls N] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage="usage: tests/bench/names_vs_numbers.sh [--calls N] [--build DIR]"
calls=20
build=$root/build
while [ $# -gt 0 ]; do
    case $1:${2-} in
        --calls:?*) calls=$2 ;;
        --build:?*) build=$(cd "$2" && pwd) ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    shift 2
done
case $calls in '' | *[!0-9]* | 0) echo "$usage" >&2; exit 2 ;; esac
for tool in scilab-cli jackd jack_lsp; do
    command -v "$tool" >/dev/null || { echo "names_vs_numbers: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -f "$build/lib/libsonogate.so" ] || { echo "names_vs_numbers: no build in $build (run scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
server=sono-bench-names-$$
jack=
trap '[ -z "$jack" ] || kill "$jack" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export ALSA_CONFIG_PATH=$root/tests/alsa/no_devices.conf JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
jack=$!
for _ in $(seq 200); do
    jack_lsp -s "$server" 2>/dev/null | grep -q 'system:playback_2' && break
    sleep 0.05
done
jack_lsp -s "$server" 2>/dev/null | grep -q 'system:playback_2' ||
    { echo "names_vs_numbers: jackd did not start; it said:" >&2; cat "$work/jackd.log" >&2; exit 1; }

cat >"$work/bench.sce" <<SCI
sono_libdir = "$build/lib";
exec("$root/loader.sce", -1);
out = pa_finddevice("JACK: system", "output");
in = pa_finddevice("JACK: system", "input");
y = zeros(48, 2);   // 1 ms at 48 kHz
n = $calls;
function t = once(statement)
    tic();
    execstr(statement);
    t = toc() * 1000;
endfunction
function pair(title, a, b, n)
    once(a); once(b);   // not counted
    ta = zeros(n, 1); tb = zeros(n, 1);
    for i = 1:n
        ta(i) = once(a);
        tb(i) = once(b);
    end
    mprintf("%s (medians of %d interleaved calls)\n", title, n);
    mprintf("  %-60s %7.1f ms\n", a, median(ta));
    mprintf("  %-60s %7.1f ms   %+.1f ms\n", b, median(tb), median(tb) - median(ta));
endfunction
pair("pa_playwav, 1 ms", "pa_playwav(y, 48000, out)", "pa_playwav(y, 48000, ""JACK: system"")", n);
pair("pa_playrec + pa_wait, 1 ms", "pa_playrec(y, 48000, 2, out, in); r = pa_wait();", ..
     "pa_playrec(y, 48000, 2, ""system"", ""system""); r = pa_wait();", n);
pair("pa_recordwav, 1 ms", "r = pa_recordwav(48, 48000, 2, in);", ..
     "r = pa_recordwav(48, 48000, 2, in, ""inchannels"", [1 2]);", n);
pair("pa_recordwav, 1 ms, default device", "r = pa_recordwav(48, 48000, 2);", ..
     "r = pa_recordwav(48, 48000, ""inchannels"", [1 2]);", n);
SCI
scilab-cli -nb -quit -f "$work/bench.sce" 2>&1 | grep -E ' ms|medians' ||
    { echo "names_vs_numbers: the Scilab session printed no figure" >&2; exit 1; }
