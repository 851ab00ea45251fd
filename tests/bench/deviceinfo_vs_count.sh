#!/usr/bin/env bash
# How long pa_deviceinfo with all its outputs takes against one
# pa_getdevicecount, in scilab-cli on a JACK dummy server of its own
# (48 kHz, 256-frame periods) beside the ALSA file devices. Interleaved runs,
# medians. Run it where no other JACK server shares /dev/shm, e.g.
#   unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /dev/shm && exec tests/bench/deviceinfo_vs_count.sh'
#   usage: deviceinfo_vs_count.sh [LIBRARY_DIR [RUNS]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
libdir=${1:-$root/build/lib}
runs=${2:-21}
work=$(mktemp -d)
server=sonobench$$
trap 'kill "$jack" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/asound.conf" <<CONF
pcm.filedev { type file  slave.pcm { type null }  file "$work/out.raw"  format "raw" }
pcm.!default { type plug  slave { pcm "filedev"  format FLOAT_LE } }
CONF
export ALSA_CONFIG_PATH=$work/asound.conf JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
jack=$!
for _ in $(seq 100); do
    jack_lsp -s "$server" >/dev/null 2>&1 && break
    sleep 0.05
done
jack_lsp -s "$server" >/dev/null 2>&1 || { echo "jackd did not start:"; cat "$work/jackd.log"; exit 1; }

scilab-cli -nb -quit -e "
    sono_libdir = '$libdir'; exec('$root/loader.sce', -1);
    n = pa_getdevicecount();
    [a, b, c, d, e, f, g, h] = pa_deviceinfo();   // both once before timing
    count = zeros($runs, 1); info = zeros($runs, 1);
    for i = 1:$runs
        tic(); n = pa_getdevicecount(); count(i) = toc();
        tic(); [a, b, c, d, e, f, g, h] = pa_deviceinfo(); info(i) = toc();
    end
    mprintf('devices: %d (%s)\n', n, strcat(a', ', '));
    mprintf('pa_getdevicecount()          median %.4f s\n', median(count));
    mprintf('pa_deviceinfo(), 8 outputs   median %.4f s\n', median(info));
    mprintf('ratio                        %.2f (medians of %d interleaved runs)\n', median(info) / median(count), $runs);
" 2>/dev/null
