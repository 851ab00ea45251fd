// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The end of a background stream on the virtual device: what pa_read gives
// at the end of a stream (ended by its length, stopped, collected, never
// opened), and the warning of a start that discards a recording nobody
// collected (none when it was collected, or when nothing was recorded).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
sono_test_no_devices();
[state, dir] = sono_virtualdevice("on");
fs = 8000;
// The capture delivers a counter: frame k holds k / 2^16 in both channels.
sono_virtualdevice_input([1:fs; 1:fs]' / 2^16);

// --- Reading at the end of a stream ----------------------------------------
// Never opened: the error as before.
assert_checkerror("pa_read(480)", "pa_read: no stream is open; pa_open() opens one.");
assert_checkerror("pa_read()", "pa_read: no stream is open; pa_open() opens one.");

// Stopped: pa_read hands over what is left, at most what is asked for, and
// [] once it is empty; pa_wait() then returns nothing more.
pa_open(fs, 0, 2, [], 0, "buffer", 0.1);
sleep(200); // the virtual device has no clock: the queue is full at once
pa_stop();
[active, frames, live] = pa_status();
assert_checkfalse(active);
left = live.unread;
assert_checktrue(left > 480);
first = pa_read(480);
assert_checkequal(size(first), [480, 2]);
assert_checkequal(first(:, 1), first(:, 2));
rest = pa_read(10 * left); // more than is left: what is left
assert_checkequal(size(rest, 1), left - 480);
assert_checkequal(pa_read(480), []);
assert_checkequal(pa_read(), []);
assert_checkequal(pa_read(0), []);
[r, report] = pa_wait();
assert_checkequal(r, []);
assert_checkequal(report.unread, 0);
// Collected: the error as without a stream.
assert_checkerror("pa_read(480)", "pa_read: no stream is open; pa_open() opens one.");

// Stopped, read whole with pa_read(): everything at once, then [].
pa_open(fs, 0, 1, [], 0, "buffer", 0.1);
sleep(200);
pa_stop();
[active, frames, live] = pa_status();
all = pa_read();
assert_checkequal(size(all), [live.unread, 1]);
assert_checkequal(pa_read(), []);
pa_wait();

// A recording into a file of a given length that ended by itself: the loop a
// user writes meets its end, and every read after it gives [] without an error.
f = TMPDIR + "/ends_take.wav";
pa_recordfile(f, fs, 2, 0, "frames", fs / 2);
looks = 0;
while pa_status()
    r = pa_read(480);
    assert_checktrue(size(r, 1) <= 480);
    looks = looks + 1;
end
assert_checkequal(pa_read(480), []);
assert_checkequal(pa_read(), []);
[r, report] = pa_wait();
assert_checkequal(report.frames, fs / 2);
assert_checkerror("pa_read()", "pa_read: no stream is open; pa_open() opens one.");
// A stopped recording into a file: [] as well.
pa_recordfile(f, fs, 2, 0);
pa_stop();
assert_checkequal(pa_read(480), []);
pa_wait();

// --- A recording discarded by the next start ----------------------------------
warning("on");
starts = ["pa_record(100, " + string(fs) + ", 2, 0)"; ..
          "pa_play(zeros(10, 1), " + string(fs) + ", 0)"; ..
          "pa_open(" + string(fs) + ", 1, 0, 0)"; ..
          "pa_playrec(zeros(10, 1), " + string(fs) + ", 1, 0, 0)"; ..
          "pa_recordfile(f, " + string(fs) + ", 1, 0, ""frames"", 10)"];
for k = 1:size(starts, "*")
    pa_record(2000, fs, 2, 0);
    while pa_status(), sleep(10); end // ended by itself, uncollected
    name = part(starts(k), 1:strindex(starts(k), "(")(1) - 1);
    printed = sono_test_console(starts(k));
    expected = "WARNING: " + name + ": the ended stream''s recording of 2000 frames was never collected " + ..
               "and is discarded; pa_wait() collects a recording.";
    assert_checkequal(printed(grep(printed, "WARNING")), expected);
    pa_stop();
    pa_wait();
end
// A start that fails still discards the recording, and says so first.
pa_record(2000, fs, 2, 0);
while pa_status(), sleep(10); end
printed = sono_test_console("execstr(""pa_record(100, 1e9, 2, 0)"", ""errcatch"")");
assert_checkequal(size(grep(printed, "recording of 2000 frames was never collected"), "*"), 1);
assert_checkequal(pa_wait(), []);
// No warning: a recording collected, a play, a block stream read to its end,
// a recording stopped and collected, a failed start after a collection.
quiet = list(..
    list("pa_record(2000, fs, 2, 0); pa_wait();", "pa_record(100, fs, 2, 0)"), ..
    list("pa_play(zeros(100, 1), fs, 0); while pa_status(), sleep(10); end", "pa_record(100, fs, 2, 0)"), ..
    list("pa_open(fs, 0, 1, [], 0, ""buffer"", 0.1); sleep(100); pa_stop(); pa_read();", "pa_record(100, fs, 2, 0)"), ..
    list("pa_record(10 * fs, fs, 2, 0); pa_stop(); pa_wait();", "pa_open(fs, 1, 0, 0)"), ..
    list("pa_recordfile(f, fs, 1, 0, ""frames"", 10); while pa_status(), sleep(10); end", "pa_record(100, fs, 2, 0)"));
for k = 1:size(quiet)
    execstr(quiet(k)(1));
    printed = sono_test_console(quiet(k)(2));
    if grep(printed, "WARNING") <> [] then
        error("a warning after " + quiet(k)(1) + ": " + strcat(printed, " "));
    end
    pa_stop();
    pa_wait();
end
// Once: a second start after the warning says nothing more.
pa_record(2000, fs, 2, 0);
while pa_status(), sleep(10); end
printed = sono_test_console("pa_record(100, fs, 2, 0)");
assert_checkequal(size(grep(printed, "WARNING"), "*"), 1);
while pa_status(), sleep(10); end
pa_wait();
printed = sono_test_console("pa_record(100, fs, 2, 0)");
assert_checkequal(grep(printed, "WARNING"), []);
pa_stop();
pa_wait();
// With warnings off, nothing is printed (and nothing is kept for later).
pa_record(2000, fs, 2, 0);
while pa_status(), sleep(10); end
warning("off");
printed = sono_test_console("pa_record(100, fs, 2, 0)");
warning("on");
assert_checkequal(grep(printed, "WARNING"), []);
pa_stop();
pa_wait();
printed = sono_test_console("pa_record(100, fs, 2, 0)");
assert_checkequal(grep(printed, "WARNING"), []);
pa_stop();
pa_wait();
sono_virtualdevice("off");
