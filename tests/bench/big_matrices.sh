#!/usr/bin/env bash
# Times playing and recording a big matrix (5e6 frames x 2 channels of
# doubles, 76 MiB) with the toolbox, with PyAudio (numpy converting the
# samples) and with python-sounddevice (where installed), on an ALSA device
# without a clock: a null PCM behind plug, in an ALSA configuration of the
# run's own. The device takes every frame at once, so the time measured is the
# tools' own work: starting PortAudio, converting and moving the samples,
# ending PortAudio. One long-lived session per tool and round (scilab-cli or
# Python), whose first play and recording, of the same size, are a warm-up
# that is not timed (it loads the libraries, and the first large call of a
# process varies most); tic/toc or time.perf_counter around each command whole.
# Prints medians over interleaved rounds (sono, PyAudio, sounddevice, then the
# next round), the ratio sono/PyAudio, and the peak memory of each session
# during each call over its level right before it (the peak is reset through
# /proc/PID/clear_refs before the call and read as VmHWM after it).
#
#   usage: tests/bench/big_matrices.sh [--runs N] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage="usage: tests/bench/big_matrices.sh [--runs N] [--build DIR]"
runs=5
build=$root/build
while [ $# -gt 0 ]; do
    case $1:${2-} in
        --runs:?*) runs=$2 ;;
        --build:?*) build=$(cd "$2" && pwd) ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    shift 2
done
case $runs in '' | *[!0-9]* | 0) echo "$usage" >&2; exit 2 ;; esac

scilab=$(command -v scilab-cli || true)
[ -n "$scilab" ] || { echo "big_matrices: scilab-cli is missing (scripts/setup installs it)" >&2; exit 1; }
[ -f "$build/lib/libsonogate.so" ] || { echo "big_matrices: no build in $build (run scripts/setup)" >&2; exit 1; }
# Debian's python3 is the one with python3-numpy and python3-pyaudio.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
have() { "$python" -c "import numpy, $1" 2>/dev/null && echo yes || echo no; }
have_pyaudio=$(have pyaudio)
have_sounddevice=$(have sounddevice)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results=$work/results.txt
touch "$results"

# The devices: PortAudio's ALSA list skips PCMs named null, file, plug or hw,
# so the null PCM is "sink"; both directions work on it (a recording is zeros).
cat >"$work/asound.conf" <<'CONF'
pcm.sink { type null }
pcm.!default { type plug  slave { pcm "sink"  format FLOAT_LE } }
CONF
export ALSA_CONFIG_PATH=$work/asound.conf JACK_NO_START_SERVER=1
# No JACK server answers this name, so JACK adds no devices.
export JACK_DEFAULT_SERVER=sono-big-matrices-none-$$
unset SONO_VERBOSE

frames=5000000
rate=48000
# --- The sessions: each prints "tool what seconds MiB [frames]" ----------------
cat >"$work/sono.sce" <<EOF
sono_libdir = "$build/lib"; exec("$root/loader.sce", -1);
function kb = status_kb(field)
    s = mgetl("/proc/" + string(getpid()) + "/status");
    s = s(grep(s, field + ":"));
    kb = strtod(strsubst(strsubst(s, field + ":", ""), "kB", ""));
endfunction
function before = reset_peak()
    mputl("5", "/proc/" + string(getpid()) + "/clear_refs");
    before = status_kb("VmRSS");
endfunction
names = pa_deviceinfo();
dev = find(names == "default") - 1;
fs = $rate; n = $frames;
y = 0.4 * rand(n, 2) - 0.2;
pa_playwav(y, fs, dev); r = pa_recordwav(n, fs, 2, dev); clear r;
before = reset_peak(); tic(); pa_playwav(y, fs, dev); t = toc();
mprintf("sono play %.6f %.1f\n", t, (status_kb("VmHWM") - before) / 1024);
before = reset_peak(); tic(); r = pa_recordwav(n, fs, 2, dev); t = toc();
mprintf("sono record %.6f %.1f %d\n", t, (status_kb("VmHWM") - before) / 1024, size(r, 1));
EOF

cat >"$work/python_session.py" <<EOF
import sys, time
import numpy as np

tool, fs, n = sys.argv[1], $rate, $frames

def status_kb(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])

def measure(what, work, *args):
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = status_kb("VmRSS")
    start = time.perf_counter()
    result = work(*args)
    seconds, peak = time.perf_counter() - start, (status_kb("VmHWM") - before) / 1024
    print(tool, what, "%.6f %.1f" % (seconds, peak), "" if result is None else len(result))

if tool == "pyaudio":
    import pyaudio
    p = pyaudio.PyAudio()
    dev = [p.get_device_info_by_index(i)["name"] for i in range(p.get_device_count())].index("default")
    p.terminate()

    # One PortAudio bracket per call, as the toolbox has.
    def play(y):
        data = y.astype(np.float32).tobytes()  # y is C-order: interleaved frames
        p = pyaudio.PyAudio()
        s = p.open(format=pyaudio.paFloat32, channels=2, rate=fs, output=True, output_device_index=dev)
        s.write(data)
        s.stop_stream(), s.close(), p.terminate()

    def record(frames):
        p = pyaudio.PyAudio()
        s = p.open(format=pyaudio.paFloat32, channels=2, rate=fs, input=True, input_device_index=dev)
        data = s.read(frames)
        s.stop_stream(), s.close(), p.terminate()
        return np.frombuffer(data, dtype=np.float32).reshape(-1, 2).astype(np.float64)
else:
    import sounddevice as sd
    dev = [d["name"] for d in sd.query_devices()].index("default")
    def play(y):
        sd.play(y, fs, device=dev)
        sd.wait()
    def record(frames):
        r = sd.rec(frames, fs, 2, dtype="float64", device=dev)
        sd.wait()
        return r

y = np.random.default_rng(1).uniform(-0.2, 0.2, (n, 2))
play(y)
record(n)
measure("play", play, y)
measure("record", record, n)
EOF

session() { # tool command... : one session, its lines into the results
    local tool=$1
    shift
    for _ in 1 2 3; do  # a session that could not start (a rebuild under way) gets another try
        if timeout 120 "$@" </dev/null 2>"$work/$tool.log" | grep "^$tool " >"$work/$tool.out" &&
            [ "$(wc -l <"$work/$tool.out")" -eq 2 ]; then
            cat "$work/$tool.out" >>"$results"
            return
        fi
        sleep 2
    done
    echo "big_matrices: a $tool session failed:" >&2
    tail -5 "$work/$tool.log" >&2
}

echo "big_matrices: $runs interleaved rounds, $frames x 2 doubles at $rate Hz on an ALSA null PCM behind plug"
for round in $(seq "$runs"); do
    session sono "$scilab" -nb -quit -f "$work/sono.sce"
    [ "$have_pyaudio" = no ] || session pyaudio "$python" "$work/python_session.py" pyaudio
    [ "$have_sounddevice" = no ] || session sounddevice "$python" "$work/python_session.py" sounddevice
    echo "  round $round done"
done

# --- The table -------------------------------------------------------------------
"$python" - "$results" "$runs" "$frames" "$have_pyaudio" "$have_sounddevice" <<'EOF'
import statistics, sys
results, runs, frames, installed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
seconds, peaks, short = {}, {}, {}
for line in open(results):
    tool, what, t, mib, *got = line.split()
    seconds.setdefault((tool, what), []).append(float(t))
    peaks.setdefault((tool, what), []).append(float(mib))
    if got and int(got[0]) != frames:
        short.setdefault((tool, what), set()).add(got[0])

tools = ("sono", "pyaudio", "sounddevice")
present = dict(zip(tools, ["yes"] + installed))

def median(table, tool, what):
    values = table.get((tool, what))
    return statistics.median(values) if values else None

def cell(table, tool, what, unit):
    if present[tool] != "yes":
        return "not installed"
    value = median(table, tool, what)
    if value is None:
        return "failed"
    text = "%.3f s" % value if unit == "s" else "%.1f MiB" % value
    if (tool, what) in short:
        text += " (%s of %d frames)" % ("/".join(sorted(short[tool, what])), frames)
    return text

def ratio(what):
    a, b = median(seconds, "sono", what), median(seconds, "pyaudio", what)
    return "-" if a is None or b is None else "%.2f" % (a / b)

rows = (("play", "play 5e6 x 2"), ("record", "record 5e6 x 2"))
def table(title, values, unit, ratios):
    print("\n|%s| sono | PyAudio (numpy converts) | python-sounddevice |%s" % (title, " sono/PyAudio |" * ratios))
    print("|---" * (4 + ratios) + "|")
    for what, label in rows:
        cells = [cell(values, tool, what, unit) for tool in tools] + [ratio(what)] * ratios
        print("| %s | %s |" % (label, " | ".join(cells)))

table(" ", seconds, "s", True)
table(" peak memory over the level before the call (76 MiB matrix) ", peaks, "MiB", False)
print()
print("medians of %s interleaved rounds, each command whole after a warm-up of the same calls" % runs)
EOF
# A run in which no sono session worked has measured nothing of the toolbox.
grep -q '^sono ' "$results"
