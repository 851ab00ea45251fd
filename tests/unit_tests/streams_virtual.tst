// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The background stream's commands and pa_playrecwav on the virtual device
// (ALSA's file plugin: no clock, so every stream runs at the CPU's speed).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
sono_virtualdevice("on");

// Without a stream, pa_wait() returns [] at once, with an empty report.
tic();
[r, report] = pa_wait();
assert_checktrue(toc() < 1);
assert_checkequal(r, []);
assert_checkequal(typeof(report), "st");
assert_checkequal(fieldnames(report), ["frames"; "underflows"; "overflows"; "first_xrun"; ..
                                       "input_latency"; "output_latency"; "rate"; "hostapi"; ..
                                       "outchannels"; "inchannels"; "blocksize"; "requested_output_latency"; ..
                                       "requested_input_latency"; "started"; "onset"; "input_onset"]);
assert_checkequal(report.outchannels, []);
assert_checktrue(isnan(report.onset) & isnan(report.input_onset));
assert_checkequal([report.frames, report.underflows, report.overflows, report.first_xrun], [0, 0, 0, -1]);
assert_checkequal(report.hostapi, "");
assert_checkequal(pa_wait(), []);
[active, frames] = pa_status();
assert_checkequal([active, frames == 0], [%f, %t]);
pa_stop();

// pa_playrecwav writes exactly y to the played file and returns the head of
// the capture file, size(y, 1) rows of inchannels columns. Values with few
// bits of mantissa are the same as doubles and as 32-bit floats.
y = [(1:1000)', -(1:1000)'] / 1024;
x = [(1:3000)', -(1:3000)', (3001:6000)'] / 4096;
sono_virtualdevice_input(x);
[r, report] = pa_playrecwav(y, 44100, 3);
assert_checkequal(size(r), [1000, 3]);
assert_checkequal(r, x(1:1000, :));
[p, file] = sono_virtualdevice_played(2);
fd = mopen(file, "rb");
raw = mget(1e7, "f", fd);
mclose(fd);
first = find(raw <> 0, 1);
assert_checkequal(modulo(first - 1, 2), 0);
played = matrix(raw(first:$), 2, -1)';
assert_checkequal(played(1:1000, :), y);
assert_checkequal(played(1001:$, :), zeros(size(played, 1) - 1000, 2));
assert_checkequal(raw(1:first - 1), zeros(1, first - 1));
assert_checkequal([report.frames, report.underflows, report.overflows, report.first_xrun], [1000, 0, 0, -1]);
assert_checkequal(report.rate, 44100);
assert_checkequal(report.hostapi, "ALSA");
assert_checktrue(report.input_latency > 0 & report.output_latency > 0);
// One output is enough; the defaults are 2 channels on the default devices.
sono_virtualdevice_input(x(:, 1:2));
r = pa_playrecwav(y);
assert_checkequal(r, x(1:1000, 1:2));
sono_virtualdevice_input(x(:, 1));
r = pa_playrecwav(y, 44100, 1, "default", "default");
assert_checkequal(r, x(1:1000, 1));
sono_virtualdevice_input(x);

// The background forms, each collected by pa_wait().
pa_play(y, 44100);
[r, report] = pa_wait();
assert_checkequal(r, []);
assert_checkequal(report.frames, 1000);
assert_checkequal(report.input_latency, 0);
p = sono_virtualdevice_played(2);
assert_checkequal(p(1:1000, :), y);
pa_record(700, 44100, 3);
[r, report] = pa_wait();
assert_checkequal(r, x(1:700, :));
assert_checkequal(report.output_latency, 0);
pa_playrec(y, 44100, 3);
r = pa_wait();
assert_checkequal(r, x(1:1000, :));
// Ended unread: the recording waits for pa_wait(); a new start releases it.
pa_record(10, 44100, 3);
sleep(200);
assert_checkequal(pa_status(), %f);
pa_record(20, 44100, 3);
assert_checkequal(pa_wait(), x(1:20, :));
assert_checkequal(pa_wait(), []);

// The arguments' rules and messages of the blocking commands, each with its
// own command's name; PortAudio's verdicts as its texts.
assert_checkerror("pa_play(""y"")", "pa_play: Wrong type for input argument #1: A matrix expected.");
assert_checkerror("pa_play(y, [1 2])", "pa_play: Wrong size for input argument #2.");
assert_checkerror("pa_play([])", "pa_play: error: ""Bad buffer pointer"".");
assert_checkerror("pa_play(y, 44100, 7)", "pa_play: error: ""Invalid device"".");
assert_checkerror("pa_record(""n"")", "pa_record: Wrong type for input argument #1: A scalar expected.");
assert_checkerror("pa_record(0)", "pa_record: error: ""Bad buffer pointer"": 0 frames asked for: the first argument counts frames, 1 or more (1 s at 44100 Hz is 44100 frames).");
assert_checkerror("pa_record(10, 44100, 0)", "pa_record: error: ""Invalid number of channels"".");
assert_checkerror("pa_playrec(y, 44100, ""2"")", "pa_playrec: Wrong type for input argument #3: A scalar expected.");
assert_checkerror("pa_playrecwav(y, 44100, 2, 0, 7)", "pa_playrecwav: error: ""Invalid device"".");
assert_checkerror("pa_playrecwav(int8(y))", "pa_playrecwav: Wrong type for input argument #1: A matrix expected.");
assert_checkerror("pa_wait(1, 2)", "pa_wait: Wrong number of input argument(s): 0 to 1 expected.");
assert_checkerror("pa_wait(1)", "pa_wait: Wrong type for input argument #1: a stream handle expected, as s = pa_open(...) gives one.");
assert_checkerror("[a, b, c, d] = pa_status()", "pa_status: Wrong number of output argument(s): 0 to 3 expected.");
assert_checkequal(pa_wait(), []);

// A device that only plays back, and one that only records, are no loop.
assert_checkerror("sono_looplatency(44100)", "sono_looplatency: no loopback found.");
assert_checkerror("sono_looplatency(""x"")", "sono_looplatency: Wrong type for input argument #1: A real scalar expected.");

// A loop the virtual device makes: a capture file that holds the chirp the
// last call played, behind `delay` frames of silence. Each form of the call
// finds that delay, at the rate it played.
chirp = sono_virtualdevice_played(1, 44100);
chirp = chirp(1:4096);
assert_checktrue(max(abs(chirp)) > 0.4);
delay = 300;
sono_virtualdevice_input([zeros(delay, 1); chirp; zeros(30000, 1)]);
calls = ["[frames, seconds] = sono_looplatency()", "44100"
         "[frames, seconds] = sono_looplatency(44100)", "44100"
         "[frames, seconds] = sono_looplatency(48000, 0)", "48000"
         "[frames, seconds] = sono_looplatency(8000, ""default"", 1)", "8000"
         "[frames, seconds] = sono_looplatency(44100, ""latency"", ""high"", ""blocksize"", 512)", "44100"
         "[frames, seconds] = sono_looplatency(44100, 0, ""LATENCY"", 0.1)", "44100"];
for i = 1:size(calls, 1)
    execstr(calls(i, 1));
    assert_checkequal(frames, delay);
    assert_checkalmostequal(seconds, delay / evstr(calls(i, 2)));
end
frames = sono_looplatency(44100, 1, 0);
assert_checkequal(frames, delay);
frames = sono_looplatency(44100, 1, 0, "inchannels", 1, "outchannels", 1);
assert_checkequal(frames, delay);
assert_checkerror("sono_looplatency(44100, ""loop"", %t)", ..
                  "sono_looplatency: option ""loop"" is for pa_play, whose play runs until pa_stop().");
sono_looplatency(44100);
assert_checkequal(ans, delay);
sono_virtualdevice_input(x);

// Wrong arguments: each named by sono_looplatency before anything plays,
// whatever the value's type (a list, a tlist, a function too).
deff("y = sono_test_identity(x)", "y = x");
scalar = "sono_looplatency: Wrong type for input argument #%d: A real scalar expected.";
cases = [
    "sono_looplatency(list(44100))",                  msprintf(scalar, 1)
    "sono_looplatency(tlist([""rate"", ""hz""], 1))", msprintf(scalar, 1)
    "sono_looplatency(mlist([""rate"", ""hz""], 1))", msprintf(scalar, 1)
    "sono_looplatency(sin)",                          msprintf(scalar, 1)
    "sono_looplatency(sono_test_identity)",           msprintf(scalar, 1)
    "sono_looplatency(%t)",                           msprintf(scalar, 1)
    "sono_looplatency(int16([44100, 48000]))",        msprintf(scalar, 1)
    "sono_looplatency(44100 + %i)",                   msprintf(scalar, 1)
    "sono_looplatency([])",                           msprintf(scalar, 1)
    "sono_looplatency([44100, 48000])",               msprintf(scalar, 1)
    "sono_looplatency(44100, list())",                msprintf(scalar, 2)
    "sono_looplatency(44100, [""a"", ""b""])",        msprintf(scalar, 2)
    "sono_looplatency(44100, 0, sin)",                msprintf(scalar, 3)
    "sono_looplatency(44100, 0, tlist([""t""]))",     msprintf(scalar, 3)
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
// Wrong counts, with Scilab's numbers of count errors.
assert_checkerror("sono_looplatency(44100, 0, 0, 0)", ..
                  "sono_looplatency: Wrong number of input arguments: 0 to 3 expected.", 77);
assert_checkerror("sono_looplatency(list(), 0, 0, 0)", ..
                  "sono_looplatency: Wrong number of input arguments: 0 to 3 expected.", 77);
assert_checkerror("[a, b, c] = sono_looplatency()", ..
                  "sono_looplatency: Wrong number of output arguments: 0 to 2 expected.", 78);
sono_virtualdevice("off");
