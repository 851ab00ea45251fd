#!/usr/bin/env bash
# Runs the Windows test programs of a cross build under Wine:
#   the unit tests (fake PortAudio, emulated host), the gateway's DLL under a
#   program that plays Scilab, and the library on real PortAudio through
#   Wine's drivers to an ALSA file device of this run's own.
#   usage: tests/windows/run.sh BUILD_DIR
# BUILD_DIR is scripts/build-windows's folder (default build-windows/). Wine
# runs in a prefix of the build's own (BUILD_DIR/wineprefix, made once and
# kept: the first wineboot takes a while), with WINEDEBUG=-all, and never
# reads the machine's sound configuration.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd -P)
build=$(cd "${1:-$root/build-windows}" && pwd -P)
bin=$build/sono/bin
deps=$build/deps
# Debian's wine64 puts its launcher in its library folder, not on PATH.
wine=
for candidate in $(dpkg -L wine64 2>/dev/null | grep '/wine64$'); do
    if [ -f "$candidate" ] && [ -x "$candidate" ]; then
        wine=$candidate
        break
    fi
done
[ -n "$wine" ] || { echo "windows: no wine64 launcher (apt-get install wine64)"; exit 1; }
wineserver=$(dirname "$wine")/wineserver

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine's own dialogs and desktop have no display here; none is needed.
unset DISPLAY WAYLAND_DISPLAY
run=$(mktemp -d "$build/run.XXXXXX")
cleanup() {
    "$wineserver" -k >/dev/null 2>&1
    rm -rf "$run"
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows: making the Wine prefix (once)"
    "$wine" wineboot -i >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
fi

# The DLLs beside the programs, as the archive has them beside each other.
cp "$deps/lib/libportaudio.dll" "$deps/bin/libsndfile-1.dll" "$bin/"

# The file device: what Wine plays lands in played.raw as 16-bit stereo; what
# it records comes from input.raw, 32-bit, so that the plug layer converts it
# (and with that reads it a buffer at a time) to Wine's 16 bits.
cat >"$run/asound.conf" <<EOF
pcm.!default {
    type asym
    playback.pcm { type plug  slave { pcm { type file  slave.pcm { type null }  file "$run/played.raw"  format "raw" }  format S16_LE } }
    capture.pcm { type plug  slave { pcm { type file  slave.pcm { type null }  file "/dev/null"  infile "$run/input.raw"  format "raw" }  format S32_LE } }
}
EOF
python3 - "$run/input.raw" <<'PY'
import struct, sys
# The test's pattern (portaudio_wine_test.cpp), three seconds at 48 kHz, from frame 7 on.
def at(f, c):
    v = (f * 37 + c * 1001) % 20001 - 10000
    return 1 if v == 0 else v
with open(sys.argv[1], "wb") as out:
    out.write(b"".join(struct.pack("<ii", at(f + 7, 0) << 16, at(f + 7, 1) << 16) for f in range(3 * 48000)))
PY
export ALSA_CONFIG_PATH=$run/asound.conf SONO_WINE_DIR="Z:$run"

status=0
for program in sono_unit_tests sono_gateway_dll_tests sono_gateway_dll_refusal_tests sono_wine_portaudio_tests; do
    log=$run/$program.log
    start=$(date +%s)
    if (cd "$bin" && timeout 600 "$wine" "$program.exe" --gtest_brief=1 >"$log" 2>&1); then
        result=passed
    else
        result=FAILED
        status=1
    fi
    echo "windows: $program $result under Wine ($(($(date +%s) - start)) s)"
    # The table of what Wine's audio path changed, and every failure.
    grep '^|' "$log"
    [ "$result" = passed ] || grep -v '^|' "$log" | tail -n 60
done
exit "$status"
