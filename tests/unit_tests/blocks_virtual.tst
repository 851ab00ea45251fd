// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Block streams on the virtual device (ALSA's file plugin: no clock, so a
// stream runs far faster than any reader): the commands' refusals, and an
// input-only stream of 3e7 frames read in blocks, whose every frame is
// returned exact and in order or counted as dropped, while the process's
// memory stays flat.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
[state, dir] = sono_virtualdevice("on");

// Refusals: no stream, another kind of stream, a missing side, the stream's end.
for command = ["pa_write(1)", "pa_read()", "pa_read(10)"]
    name = part(command, 1:strindex(command, "(") - 1);
    assert_checkerror(command, name + ": no stream is open; pa_open() opens one.");
end
pa_play(ones(100, 2), 44100, "loop", %t); // runs until stopped
assert_checkerror("pa_write(1)", "pa_write: the stream was not opened by pa_open().");
assert_checkerror("pa_read()", "pa_read: the stream was not opened by pa_open().");
assert_checkerror("pa_open(44100)", "pa_open: a stream is already running; pa_wait() or pa_stop() first.");
pa_stop();
pa_wait();
pa_open(44100, 0, 2);
assert_checkerror("pa_write(ones(4, 2))", "pa_write: the stream has no output side.");
assert_checkerror("pa_wait()", "pa_wait: the stream runs until pa_stop(); call pa_stop() first.");
assert_checkerror("pa_play(ones(4, 2))", "pa_play: a stream is already running; pa_wait() or pa_stop() first.");
pa_stop();
left = pa_read(); // a stopped stream is read until pa_wait() collects it
assert_checkequal(size(left, 2), 2);
assert_checkequal(pa_read(), []);
pa_wait();
pa_open(44100, 2, 0);
assert_checkerror("pa_read()", "pa_read: the stream has no input side.");
assert_checkerror("pa_write(ones(4, 3))", "pa_write: the matrix has 3 columns, but the stream plays 2 channels.");
pa_write([]); // nothing
pa_stop();
pa_wait();
assert_checkerror("pa_open(44100, 0, 0)", ..
                  "pa_open: no side to open: the output and the input channel counts are both 0.");
assert_checkerror("pa_open(44100, 2, 2, ""buffer"", 1e-6)", ..
                  "pa_open: option ""buffer"": 1e-06 seconds hold no frame at 44100 Hz.");
assert_checkerror("pa_open(44100, 2, 2, ""buffer"", -1)", ..
                  "pa_open: option ""buffer"": a number of seconds > 0 (the capacity of each queue) expected; " + ..
                  "the options are ""outchannels"", ""inchannels"", ""latency"", ""blocksize"", ""buffer"" and ""start"".");
assert_checkerror("pa_open(44100, 2, 2, ""loop"", %t)", ..
                  "pa_open: option ""loop"" is for pa_play, whose play runs until pa_stop().");
assert_checkerror("pa_open(44100, 2, 3, ""inchannels"", [1 2])", ..
                  "pa_open: 3 channels asked for, but ""inchannels"" names 2.");
assert_checkerror("pa_read(-1)", "pa_read: Wrong value for input argument #1: A whole number >= 0 expected.");
// pa_playwav takes "buffer" for a positional argument, as it always did.
assert_checkequal(execstr("pa_playwav(ones(4, 1), 44100, 0, ""buffer"", 1)", "errcatch") <> 0, %t);
assert_checkfalse(grep(lasterror(), "buffer") <> []);

// The capture file: 3e7 frames, frame k telling k in its two channels
// (its high and low 12 bits, exact in 32-bit floats), written in pieces.
total = 3e7;
file = dir + "/capture.raw";
fd = mopen(file, "wb");
piece = 1e6;
for first = 0:piece:total - 1
    k = (first:first + piece - 1);
    mput([floor(k / 4096); modulo(k, 4096)] / 4096, "f", fd);
end
mclose(fd);

function kb = resident_kb()
    kb = strtod(unix_g("awk ''/^VmRSS:/ {print $2}'' /proc/" + string(getpid()) + "/status"));
endfunction

// Read in blocks until the device is near the file's end (past it, the file
// plugin delivers stale frames); each block checked as it comes.
pa_open(44100, 0, 2);
expected = 0;  // the next frame the stream recorded, if none was dropped
returned = 0;
gaps = 0;
baseline = [];
while %t
    r = pa_read();
    if r <> [] then
        k = round(r(:, 1) * 4096) * 4096 + round(r(:, 2) * 4096);
        // In order, each frame once, with runs missing where the queue was full.
        steps = diff([expected - 1; k]);
        assert_checktrue(and(steps >= 1));
        gaps = gaps + sum(steps - 1);
        expected = k($) + 1;
        returned = returned + size(r, 1);
    end
    if baseline == [] & returned > 0 then
        baseline = resident_kb();
    end
    [active, frames, report] = pa_status();
    // Well before the file's end: a loaded machine may look late, and the
    // clockless device runs on at about 25 times real time meanwhile.
    if frames > total - 8e6 then
        break;
    end
end
pa_stop();
[r, report] = pa_wait();
grown = (resident_kb() - baseline) / 1024;
if r <> [] then
    k = round(r(:, 1) * 4096) * 4096 + round(r(:, 2) * 4096);
    steps = diff([expected - 1; k]);
    assert_checktrue(and(steps >= 1));
    gaps = gaps + sum(steps - 1);
    expected = k($) + 1;
    returned = returned + size(r, 1);
end
mprintf("3e7-frame capture: %d frames recorded, %d returned, %d dropped; memory grew %.1f MiB\n", ..
        report.frames, returned, report.dropped, grown);
assert_checktrue(report.frames < total);
// Every frame the device delivered was returned or counted as dropped.
assert_checkequal(returned + report.dropped, report.frames);
assert_checkequal(gaps + (report.frames - expected), report.dropped);
assert_checktrue(grown < 16);
deletefile(file);
sono_virtualdevice("off");
