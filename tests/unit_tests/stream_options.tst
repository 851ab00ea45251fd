// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The stream options on the ALSA file device, which has no clock and takes
// any channel count: a stream of K channels writes K interleaved floats per
// frame to its output file and reads K per frame from its input file, so
// channel maps, loops and latencies are checked sample for sample there.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();

// Eight recordable channels whose every sample is known: channel c of frame
// f (from 0) holds (8 f + c) / 8192, exact as a float.
frames = 1000;
known = matrix(1:8 * frames, 8, frames) / 8192;
dev = sono_test_file_device(known(:)');
// Exact floats, none of them silent.
y = [(1:300)', -(1:300)'] / 1024;

// What the file device played, as frames x channels, from the first frame
// that is not silent: PortAudio's ALSA layer writes a few hundred frames of
// silence first (how many depends on the rate and the buffer size), and every
// sound played here starts with a frame that is not.
function q = played_frames(dir, channels)
    p = sono_test_played(dir);
    q = matrix(p, channels, size(p, "*") / channels)';
    first = find(or(q <> 0, "c"), 1);
    q = q(first:$, :);
endfunction

// Outputs: column 1 on channel 8, column 2 on channel 3; the stream opens 8
// channels and every other one is exact silence, never a copy of a column.
for command = ["pa_playwav(y, 44100, 0, ""outchannels"", [8 3])", ..
               "pa_playwav(y, 44100, 0, ""OutChannels"", [8; 3])", ..
               "pa_play(y, 44100, 0, ""outchannels"", [8 3]); [r, report] = pa_wait()"]
    execstr(command);
    q = played_frames(dev, 8);
    assert_checkequal(q(1:300, 8), y(:, 1));
    assert_checkequal(q(1:300, 3), y(:, 2));
    assert_checkequal(q(:, [1 2 4 5 6 7]), zeros(size(q, 1), 6));
    assert_checkequal(q(301:$, :), zeros(size(q, 1) - 300, 8));
end
assert_checkequal(report.outchannels, [8 3]);
assert_checkequal(report.inchannels, []);
assert_checkequal(report.frames, 300);

// Mono on channel 2 of a two-channel stream: channel 1 is exact silence.
pa_playwav(y(:, 1), 44100, 0, "outchannels", 2);
q = played_frames(dev, 2);
assert_checkequal(q(1:300, 2), y(:, 1));
assert_checkequal(q(:, 1), zeros(size(q, 1), 1));

// Inputs: the recording's columns are the named channels in the order given;
// an omitted channel count is the number named.
r = pa_recordwav(frames, 44100, "inchannels", [6 2 8]);
assert_checkequal(r, known([6 2 8], :)');
r = pa_recordwav(frames, 44100, 3, 0, "inchannels", [6 2 8]);
assert_checkequal(r, known([6 2 8], :)');
// (The stream opens as many channels as the highest one named, and the
// file device reads that many per frame: these maps name channel 8.)
pa_record(frames, 44100, "inchannels", [5 8 1]);
[r, report] = pa_wait();
assert_checkequal(r, known([5 8 1], :)');
assert_checkequal(report.inchannels, [5 8 1]);
// Both sides on one clock.
[r, report] = pa_playrecwav(y, 44100, 2, 0, 0, "inchannels", [8 4], "outchannels", [2 6]);
assert_checkequal(r, known([8 4], 1:300)');
assert_checkequal([report.outchannels, report.inchannels], [2 6 8 4]);
q = played_frames(dev, 6);
assert_checkequal(q(1:300, [2 6]), y);
assert_checkequal(q(:, [1 3 4 5]), zeros(size(q, 1), 4));

// A looping play stopped after some passes: the matrix repeated whole, then
// its beginning, sample for sample; the report counts exactly the frames
// that the device got, and its passes.
pa_play(y, 44100, 0, "loop", %t);
sleep(50);
[active, moved, live] = pa_status();
assert_checktrue(active);
assert_checktrue(live.passes >= 0);
assert_checkerror("pa_wait()", "pa_wait: the stream runs until pa_stop(); call pa_stop() first.");
pa_stop();
[r, report] = pa_wait();
q = played_frames(dev, 2);
assert_checkequal(size(q, 1), report.frames);
assert_checktrue(report.frames > 300);
assert_checkequal(q, y(modulo(0:report.frames - 1, 300) + 1, :));
assert_checkequal(report.passes, floor(report.frames / 300));

// The file device has no clock: a stream of many buffers runs at the
// machine's speed, and its onsets are %nan (the times PortAudio gives there
// say nothing of a converter); its start is still told.
pa_play(zeros(44100, 2), 44100, 0);
[r, report] = pa_wait();
assert_checktrue(isnan(report.onset) & isnan(report.input_onset));
assert_checktrue(report.started > 1.7e9);

// Latency: "high" and a number of seconds reach PortAudio, which opens the
// device with a longer buffer; the report gives both.
pa_play(y, 44100, 0);
[r, low] = pa_wait();
pa_play(y, 44100, 0, "latency", "high");
[r, high] = pa_wait();
pa_play(y, 44100, 0, "latency", 0.2);
[r, chosen] = pa_wait();
assert_checktrue(high.output_latency > low.output_latency);
assert_checkequal(chosen.requested_output_latency, 0.2);
assert_checktrue(chosen.output_latency >= 0.15);
assert_checktrue(high.requested_output_latency > low.requested_output_latency);

// The block size asked of PortAudio is reported, and the sound stays exact.
pa_play(y, 44100, 0, "blocksize", 1024);
[r, report] = pa_wait();
assert_checkequal(report.blocksize, 1024);
q = played_frames(dev, 2);
assert_checkequal(q(1:300, :), y);

// Bad options: each gives its message, and nothing starts; the next command
// works.
names = """outchannels"", ""latency"", ""blocksize"" and ""loop""";
cases = [
    "pa_play(y, 44100, 0, ""nosuch"", 1)", ..
        "pa_play: unknown option ""nosuch"": did you mean ""loop""? The options are " + names + "."
    "pa_play(y, 44100, 0, ""latency"")", ..
        "pa_play: option ""latency"" has no value: ""low"", ""high"" or a number of seconds >= 0 expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""latency"", -1)", ..
        "pa_play: option ""latency"": ""low"", ""high"" or a number of seconds >= 0 expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""latency"", ""medium"")", ..
        "pa_play: option ""latency"": ""low"", ""high"" or a number of seconds >= 0 expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""blocksize"", 2.5)", ..
        "pa_play: option ""blocksize"": a whole number >= 0 (frames per buffer; 0: PortAudio chooses) expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""blocksize"", -256)", ..
        "pa_play: option ""blocksize"": a whole number >= 0 (frames per buffer; 0: PortAudio chooses) expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""loop"", 1)", ..
        "pa_play: option ""loop"": %t or %f expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""outchannels"", [0 1])", ..
        "pa_play: option ""outchannels"": a vector of distinct device channels (whole numbers from 1) expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""outchannels"", [2 2])", ..
        "pa_play: option ""outchannels"": a vector of distinct device channels (whole numbers from 1) expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""outchannels"", ""1"")", ..
        "pa_play: option ""outchannels"": a vector of distinct device channels (whole numbers from 1) expected; the options are " + names + "."
    "pa_play(y, 44100, 0, ""latency"", ""low"", ""latency"", ""high"")", ..
        "pa_play: option ""latency"" is given twice; the options are " + names + "."
    "pa_play(y, 44100, 0, ""outchannels"", 3)", ..
        "pa_play: ""outchannels"" names 1 channels for 2 columns."
    "pa_play(y, 44100, 0, ""outchannels"", [1 200])", ..
        "pa_play: output channel 200 is above the 128 output channels of device 0 (""filedev"")."
    "pa_play(y, 44100, 0, ""inchannels"", [1 2])", ..
        "pa_play: option ""inchannels"" does not apply here; the options are " + names + "."
    "pa_playwav(y, 44100, 0, ""loop"", %t)", ..
        "pa_playwav: option ""loop"" is for pa_play, whose play runs until pa_stop()."
    "pa_playrec(y, 44100, 2, 0, 0, ""loop"", %t)", ..
        "pa_playrec: option ""loop"" is for pa_play, whose play runs until pa_stop()."
    "pa_recordwav(100, 44100, 3, 0, ""inchannels"", [1 2])", ..
        "pa_recordwav: 3 channels asked for, but ""inchannels"" names 2."
    "pa_record(100, 44100, 1, 0, ""inchannels"", [4 5])", ..
        "pa_record: 1 channels asked for, but ""inchannels"" names 2."
    "pa_recordwav(100, 44100, ""inchannels"", [1 129])", ..
        "pa_recordwav: input channel 129 is above the 128 input channels of device 1 (""default"")."
    ];
for k = 1:size(cases, 1)
    assert_checkerror(cases(k, 1), cases(k, 2));
    [active, moved] = pa_status();
    assert_checkequal([active, moved], [%f, 0]);
end
// Calls that were never option calls keep their answers.
assert_checkerror("pa_playwav(y, ""loop"")", "pa_playwav: Wrong type for input argument #2: A matrix expected.");
assert_checkerror("pa_playwav(y, 44100, 0, ""nosuch"", 1)", ..
                  "pa_playwav: Wrong number of input argument(s): 1 to 3 expected.");
assert_checkerror("pa_recordwav(10, 44100, 2, 0, ""latency"")", ..
                  "pa_recordwav: Wrong number of input argument(s): 1 to 4 expected.");
pa_playwav(y, 44100, 0);
assert_checkequal(played_frames(dev, 2)(1:300, :), y);

// The format check takes the latency and the map of the direction it asks
// about; PortAudio judges the stream as wide as the highest channel named.
[ok, why] = pa_isformatsupported(0, 44100, 2, "outchannels", [1 200]);
assert_checkequal([string(ok), why], ["F", "Invalid number of channels"]);
[ok, why] = pa_isformatsupported(0, 44100, 2, "input", "inchannels", [8 4], "latency", "high");
assert_checkequal([string(ok), why], ["T", ""]);
assert_checkerror("pa_isformatsupported(0, 44100, 2, ""input"", ""outchannels"", [1 2])", ..
                  "pa_isformatsupported: option ""outchannels"" does not apply to a stream of input.");
assert_checkerror("pa_isformatsupported(0, 44100, 3, ""outchannels"", [1 2])", ..
                  "pa_isformatsupported: 3 channels asked for, but ""outchannels"" names 2.");

// A matrix of one row is almost always a transposed sound: where the device
// refuses its columns as channels, a warning says so before the error.
assert_checkerror("pa_playwav(ones(1, 200) / 4, 44100, 0)", "pa_playwav: error: ""Invalid number of channels"".");

sono_test_release(dev);
