// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Sounds placed at exact frames of a pa_open stream, on the ALSA file device:
// a paused stream with 200 sounds from frame 0, then started, plays exactly
// their sum; a one-column sound on channel 3 of 8 leaves the other seven as
// the queue wrote them; the refusals, by name; the implicit pa_open stream.
// The file device has no clock (it takes frames as fast as the machine gives
// them), so what depends on time (a fade, a stop) is in mixer_jack.tst.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();

// Values on a 2^-12 grid, small enough that any sum of them in this test is
// exact in 32-bit floats, never 0.
function y = grid_noise(frames, channels)
    y = (1 + floor(rand(frames, channels) * 64)) / 2 ^ 12 .* sign(rand(frames, channels) - 0.5);
endfunction

// What the file device played, frames x channels, from the first frame that
// is not silence (stream frame 0 where a sound starts there); the frames
// before it must all be silence, PortAudio's prefill.
function p = played_from_first(dir, channels)
    q = matrix(sono_test_played(dir), channels, -1)';
    first = find(or(q <> 0, "c"), 1);
    assert_checkfalse(first == []);
    p = q(first:$, :);
endfunction

// The error message of `code`, run in the caller's variables.
function message = refusal_of(code)
    message = "";
    if execstr(code, "errcatch") <> 0 then
        message = lasterror();
    end
endfunction

// Looks at the stream until its output has passed `frame` (at most 20 s).
function wait_past(s, frame)
    for k = 1:2000
        [active, frames, report] = pa_status(s);
        if report.output_frame > frame then
            return
        end
        sleep(10);
    end
    error("the stream did not pass frame " + string(frame));
endfunction

fs = 44100;
rand("seed", 26);

// --- 200 sounds from frame 0 on a paused stream -------------------------------
dir = sono_test_file_device();
s = pa_open(fs, 2, 0, "filedev", "start", %f);
assert_checkequal(sono_streaminfo(s).state, "opened");
expected = zeros(60000, 2);
starts = [0, gsort(floor(rand(1, 199) * 50000), "g", "i")];
for k = 1:200
    frames = 50 + floor(rand() * 3000);
    y = grid_noise(frames, 2);
    y(1, :) = 1 / 2 ^ 12;   // the first sound's first frame marks frame 0
    [id, at] = pa_schedule(s, y, starts(k));
    assert_checkequal([id, at], [k, starts(k)]);
    expected(starts(k) + 1:starts(k) + frames, :) = expected(starts(k) + 1:starts(k) + frames, :) + y;
end
last = max(find(or(expected <> 0, "c")));
expected = expected(1:last, :);
pa_start(s);
assert_checkequal(sono_streaminfo(s).state, "running");
pa_wait(s);   // until every sound has played
p = played_from_first(dir, 2);
assert_checktrue(size(p, 1) >= last);
assert_checkequal(p(1:last, :), expected);
assert_checkequal(p(last + 1:$, :), zeros(size(p, 1) - last, 2));
sono_test_release(dir);

// --- One column on channel 3 of 8, over the queue --------------------------------
dir = sono_test_file_device();
s = pa_open(fs, 8, 0, "filedev", "start", %f);
queued = grid_noise(20000, 8);
pa_write(s, queued);
tone = grid_noise(5000, 1);
[id, at] = pa_schedule(s, tone, 3000, "outchannels", 3, "gain", 2);
assert_checkequal(at, 3000);
pa_start(s);
pa_wait(s);
p = played_from_first(dir, 8);
assert_checktrue(size(p, 1) >= 20000);
expected = queued;
expected(3001:8000, 3) = expected(3001:8000, 3) + 2 * tone;
assert_checkequal(p(1:20000, :), expected);
sono_test_release(dir);

// --- The refusals, each by name -------------------------------------------------
dir = sono_test_file_device();
s = pa_open(fs, 2, 0, "filedev");
wait_past(s, 10000);
y = grid_noise(100, 2);
[id, at] = pa_schedule(s, y, "now");
assert_checktrue(at > 10000);
refusals = [
    "pa_schedule(s, y, 0)", "pa_schedule: the start frame has already been handed to PortAudio; the earliest start now is frame "
    "pa_cancel(s, 999)", "pa_cancel: no sound of this stream has this id."
    "pa_schedule(s, y, ""now"", ""outchannels"", 2)", "pa_schedule: the outchannels map must have one channel for each column of the sound."
    "pa_schedule(s, y(:, 1), ""now"", ""outchannels"", 5)", "pa_schedule: a channel of the outchannels map is not a channel of the stream."
    "pa_schedule(s, y, ""soon"")", "pa_schedule: Wrong value for input argument #3: a frame number (a whole number >= 0), ""now"" or ""after"" expected."
    "pa_schedule(s, y, 1.5)", "pa_schedule: Wrong value for input argument #3: a frame number (a whole number >= 0), ""now"" or ""after"" expected."
    "pa_start(s)", "pa_start: the stream has already started (pa_start starts a stream opened with ""start"", %f)."
];
for k = 1:size(refusals, 1)
    message = refusal_of(refusals(k, 1));
    assert_checkequal(part(message, 1:length(refusals(k, 2))), refusals(k, 2));
end
// Too late names the frame it would need: one not yet handed to PortAudio.
message = refusal_of("pa_schedule(s, y, 0)");
needed = evstr(strsubst(part(message, length(refusals(1, 2)) + 1:length(message)), ".", ""));
assert_checktrue(needed > 10000);
pa_stop(s);
pa_wait(s);
// A stream of another command, and a pa_open stream without output side.
p = pa_play(grid_noise(44100, 2), fs, "filedev", "loop", %t);
message = refusal_of("pa_schedule(p, y, ""now"")");
assert_checkequal(message, "pa_schedule: the stream is one of pa_play; sounds are scheduled on a stream of pa_open with an output side only.");
message = refusal_of("pa_cancel(p, 1)");
assert_checkequal(message, "pa_cancel: the stream is one of pa_play; sounds are scheduled on a stream of pa_open with an output side only.");
pa_stop(p);
pa_wait(p);
r = pa_open(fs, 0, 1, [], "filedev");
message = refusal_of("pa_schedule(r, y, ""now"")");
assert_checkequal(message, "pa_schedule: the stream is one of pa_open without an output side; sounds are scheduled on a stream of pa_open with an output side only.");
pa_stop(r);
pa_wait(r);
sono_test_release(dir);

// --- The implicit pa_open stream takes sounds too -------------------------------
dir = sono_test_file_device();
pa_open(fs, 2, 0, "filedev", "start", %f);
y = grid_noise(1000, 2);
[id, at] = pa_schedule(y, 0);
[id2, at2] = pa_schedule(y, "after");
assert_checkequal([id, at, id2, at2], [1, 0, 2, 1000]);
pa_start();
pa_wait();
p = played_from_first(dir, 2);
assert_checkequal(p(1:2000, :), [y; y]);
sono_test_release(dir);
