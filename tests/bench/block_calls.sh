#!/usr/bin/env bash
# Times pa_write and pa_read of 4800 frames (0.1 s of 48 kHz stereo) on a
# running block stream, call by call, in one scilab-cli session on the
# toolbox's virtual device (no clock: the output queue always has room and
# the input queue always has frames, so no call waits and the time measured
# is the call's own work). Beside them, the same session times what the call
# cannot do without: a Scilab copy of the 4800 x 2 matrix (y + 0), and a
# command that does nothing (pa_getversion), the interpreter's cost of any
# call. Prints the median and the 99th percentile of each, in microseconds.
#
#   usage: tests/bench/block_calls.sh [--calls N] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage="usage: tests/bench/block_calls.sh [--calls N] [--build DIR]"
calls=2000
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
scilab=$(command -v scilab-cli || true)
[ -n "$scilab" ] || { echo "block_calls: scilab-cli is missing (scripts/setup installs it)" >&2; exit 1; }
[ -f "$build/lib/libsonogate.so" ] || { echo "block_calls: no build in $build (run scripts/setup)" >&2; exit 1; }

script=$(mktemp --suffix=.sce)
trap 'rm -f "$script"' EXIT
cat >"$script" <<SCI
sono_libdir = "$build/lib";
exec("$root/loader.sce", -1);
sono_virtualdevice("on");
n = $calls;
y = rand(4800, 2) - 0.5;
function t = timed(statement, n)
    t = zeros(n, 1);
    for i = 1:n
        tic();
        execstr(statement);
        t(i) = toc();
    end
endfunction
function show(name, t)
    s = gsort(t, "g", "i") * 1e6;
    mprintf("%-24s median %8.1f us   p99 %8.1f us\n", name, s(ceil(size(s, "*") / 2)), s(ceil(0.99 * size(s, "*"))));
endfunction
pa_open(48000, 2, 2);
r = pa_read(4800); pa_write(y); // warm-up
w = timed("pa_write(y)", n);
rd = timed("r = pa_read(4800)", n);
pa_stop();
pa_wait();
c = timed("z = y + 0", n);
v = timed("pa_getversion()", n);
show("pa_write(4800 x 2)", w);
show("pa_read(4800)", rd);
show("copy y + 0 (4800 x 2)", c);
show("pa_getversion()", v);
SCI
ALSA_CONFIG_PATH=$root/tests/alsa/no_devices.conf JACK_NO_START_SERVER=1 \
    "$scilab" -nb -quit -f "$script" 2>/dev/null | grep -E 'median'
