// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Several streams at once, with handles: two pa_play streams on two ALSA file
// devices at once, each file exactly its matrix; what a handle addresses and
// shows; the refusals (bad handles, a 17th stream, a second implicit start, a
// second output on the virtual device), each of which starts nothing and
// leaves the other streams running; collection by pa_wait(s).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();

// Noise that 32-bit floats hold exactly, never 0.
function y = exact_noise(frames, channels)
    y = (0.125 + floor(rand(frames, channels) * 2 ^ 12) / 2 ^ 13) .* sign(rand(frames, channels) - 0.5);
    y(y == 0) = 0.25;
endfunction

// Two file devices, filea and fileb, each writing what it plays to a file
// of its own; ALSA's default is filea.
function dir = two_file_devices()
    dir = tempname();
    deletefile(dir);
    mkdir(dir);
    text = [];
    for name = ["filea", "fileb"]
        text = [text; msprintf("pcm.%s { type plug  slave { pcm { type file  slave.pcm { type null }  file ""%s""  format ""raw"" }  format FLOAT_LE } }", ..
                               name, fullfile(dir, name + ".raw"))];
    end
    text = [text; "pcm.!default { type plug  slave.pcm ""filea"" }"];
    mputl(text, fullfile(dir, "asound.conf"));
    setenv("ALSA_CONFIG_PATH", fullfile(dir, "asound.conf"));
endfunction

// What device `name` wrote, frames x channels, without PortAudio's leading
// silence (512 frames at 44.1 kHz).
function p = played_on(dir, name, channels)
    fd = mopen(fullfile(dir, name + ".raw"), "rb");
    samples = mget(1e8, "f", fd);
    mclose(fd);
    p = matrix(samples, channels, -1)';
    p = p(513:$, :);
endfunction

function n = stream_count()
    n = size(pa_streams(), "*");
endfunction

// --- Two pa_play streams at once, on two file devices -------------------------
dir = two_file_devices();
fs = 44100;
a = pa_finddevice("filea", "output");
b = pa_finddevice("fileb", "output");
ya = exact_noise(30000, 2);
yb = exact_noise(20000, 3);
// Each loops until stopped, so that both run at once; each file then holds
// its matrix again and again, whole passes and one part.
sa = pa_play(ya, fs, a, "loop", %t);
sb = pa_play(yb, fs, b, "loop", %t);
assert_checkequal(typeof(sa), "sonostream");
assert_checktrue(sa.number <> sb.number);
[active_a, frames_a] = pa_status(sa);
[active_b, frames_b] = pa_status(sb);
assert_checktrue(active_a & active_b);
listed = pa_streams();
assert_checkequal(size(listed, "*"), 2);
assert_checkequal(listed(1).number, sa.number);
shown = sono_streaminfo(sb);
assert_checkequal([shown.command, shown.state], ["pa_play", "running"]);
assert_checkequal([shown.outdevice, shown.outchannels, shown.rate], [b, 3, fs]);
sleep(200);
pa_stop("all");
[ra, report_a] = pa_wait(sa);
[rb, report_b] = pa_wait(sb);
assert_checkequal([ra, rb], []);
assert_checktrue(report_a.passes >= 1 & report_b.passes >= 1);
pa = played_on(dir, "filea", 2);
pb = played_on(dir, "fileb", 3);
for pass = 1:report_a.passes
    assert_checkequal(pa((pass - 1) * 30000 + 1:pass * 30000, :), ya);
end
for pass = 1:report_b.passes
    assert_checkequal(pb((pass - 1) * 20000 + 1:pass * 20000, :), yb);
end
assert_checkequal(stream_count(), 0);

// Two plays that end by themselves, each file exactly its matrix.
sa = pa_play(ya, fs, a);
sb = pa_play(yb, fs, b);
pa_wait(sa);
pa_wait(sb);
pa = played_on(dir, "filea", 2);
pb = played_on(dir, "fileb", 3);
assert_checkequal(pa(1:30000, :), ya);
assert_checkequal(pb(1:20000, :), yb);
assert_checktrue(and(pa(30001:$, :) == 0) & and(pb(20001:$, :) == 0));
// The implicit stream beside a handled one: each call without a handle
// addresses the implicit stream alone.
sb = pa_play(yb, fs, b, "loop", %t);
pa_play(ya, fs, a);
pa_wait();
[active_b, frames_b] = pa_status(sb);
assert_checktrue(active_b);
[active, frames] = pa_status();
assert_checkequal([active, frames], [%f, 0]);
pa_stop();
assert_checktrue(pa_status(sb));
pa_stop(sb);
pa_wait(sb);
sono_test_release(dir);

// --- What a handle addresses, on the virtual device ---------------------------
sono_virtualdevice("on");
y = exact_noise(2000, 1);
sono_virtualdevice_input([y, -y]);
s = pa_open(fs, 1, 0, 0);
r = pa_record(2000, fs, 2, 0);   // inputs share the virtual device
pa_write(s, y);
[active, frames, live] = pa_status(s);
assert_checktrue(active);
assert_checkequal(live.written, 2000);
assert_checkequal(sono_streaminfo(r).command, "pa_record");
rec = pa_wait(r);
assert_checkequal(rec, [y, -y]);
assert_checkequal(sono_streaminfo(r).state, "collected");
pa_stop(s);
[rest, report] = pa_wait(s);
assert_checkequal(report.written, 2000);
// A block stream of a handle reads what it recorded.
s = pa_open(fs, 0, 2, [], 0);
first = pa_read(s, 100);
assert_checkequal(size(first), [100, 2]);
pa_stop(s);
pa_wait(s);

// --- Refusals: each starts nothing and leaves the others running ----------------
y = exact_noise(1000, 2);
keep = pa_open(fs, 2, 0, 0);                      // a handled output on the virtual device
pa_open(fs, 0, 1, 0);                             // the implicit stream, running until stopped
collected = pa_record(10, fs, 1, 0);
pa_wait(collected);
foreign = mlist(["sonostream", "number", "token"], keep.number, "0123456789abcdef");
damaged = mlist(["sonostream", "number", "token"], "one", keep.token);
never = mlist(["sonostream", "number", "token"], 99999, keep.token);
cases = [
    "pa_stop(collected)", "pa_stop: stream " + string(collected.number) + " is not open: pa_wait() has collected it; pa_streams() lists the streams.";
    "pa_wait(collected)", "pa_wait: stream " + string(collected.number) + " is not open: pa_wait() has collected it; pa_streams() lists the streams.";
    "pa_read(never, 10)", "pa_read: stream 99999 is not open: pa_wait() has collected it; pa_streams() lists the streams.";
    "pa_status(damaged)", "pa_status: stream ? is not open: pa_wait() has collected it; pa_streams() lists the streams.";
    "pa_write(foreign, y)", "pa_write: the stream handle of input argument #1 belongs to another Scilab session; pa_streams() lists this session''s streams.";
    "pa_stop(foreign)", "pa_stop: the stream handle of input argument #1 belongs to another Scilab session; pa_streams() lists this session''s streams.";
    "pa_wait(3)", "pa_wait: Wrong type for input argument #1: a stream handle expected, as s = pa_open(...) gives one.";
    "pa_status(""all"")", "pa_status: Wrong type for input argument #1: a stream handle expected, as s = pa_open(...) gives one.";
    "pa_write(list(), y)", "pa_write: Wrong type for input argument #1: a stream handle expected, as s = pa_open(...) gives one.";
    "pa_stop(""some"")", "pa_stop: Wrong value for input argument #1: a stream handle or ""all"" expected.";
    "pa_record(100, fs, 1, 0)", "pa_record: a stream is already running; pa_wait() or pa_stop() first.";
    "pa_open(fs, 1, 0, 0)", "pa_open: a stream is already running; pa_wait() or pa_stop() first.";
    "t = pa_play(y, fs, 0)", "pa_play: the virtual device sono_virtual plays one stream at a time (its playback is one file), and another plays there; pa_stop(s) or pa_wait(s) that one first (pa_streams() lists them).";
    "t = pa_open(fs, 2, 0, ""default"")", "pa_open: the virtual device sono_virtual plays one stream at a time (its playback is one file), and another plays there; pa_stop(s) or pa_wait(s) that one first (pa_streams() lists them).";
];
for k = 1:size(cases, 1)
    before = stream_count();
    assert_checkerror(cases(k, 1), cases(k, 2));
    assert_checkequal(stream_count(), before);
    assert_checktrue(pa_status(keep));
    assert_checktrue(pa_status());
end
// 16 handled streams count until they are collected, ended or not; the
// 17th is refused and starts nothing.
ended = list();
for k = 1:15
    ended($ + 1) = pa_record(10, fs, 1, 0);
end
assert_checkequal(stream_count(), 17);   // the implicit stream, keep and the 15
assert_checkerror("t = pa_record(10, fs, 1, 0)", ..
                  "pa_record: 16 streams are not collected; pa_wait(s) collects one, and pa_streams() lists them.");
assert_checkerror("t = pa_open(fs, 0, 1, 0)", ..
                  "pa_open: 16 streams are not collected; pa_wait(s) collects one, and pa_streams() lists them.");
assert_checkequal(stream_count(), 17);
assert_checktrue(pa_status(keep));
pa_wait(ended(1));
again = pa_record(10, fs, 1, 0);
assert_checktrue(again.number > ended(15).number);   // numbers are never reused
pa_wait(again);
for k = 2:15
    assert_checkequal(size(pa_wait(ended(k))), [10, 1]);
end
// pa_stop("all") stops every stream; each keeps what it left for its wait.
pa_stop("all");
assert_checkfalse(pa_status(keep));
assert_checkfalse(pa_status());
pa_wait(keep);
pa_wait();
assert_checkequal(stream_count(), 0);
sono_virtualdevice("off");
