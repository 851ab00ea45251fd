// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// pa_playwav in a real Scilab over real PortAudio, on the ALSA file device.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// The nearest 32-bit float of each double, as C's own conversion gives it.
function f = nearest_floats(x)
    path = tempname();
    fd = mopen(path, "wb");
    mput(x, "f", fd);
    mclose(fd);
    fd = mopen(path, "rb");
    f = mget(size(x, "*"), "f", fd);
    mclose(fd);
    deletefile(path);
endfunction

// What the file device must hold after playing y: 512 frames of silence
// from PortAudio's ALSA layer, y frame by frame, then silence up to a
// multiple of 256 frames.
function p = expected_played(y)
    [frames, channels] = size(y);
    padded = ceil(frames / 256) * 256;
    p = zeros(1, (512 + padded) * channels);
    p(512 * channels + (1:frames * channels)) = nearest_floats(matrix(y.', 1, -1));
endfunction

dev = sono_test_file_device();

// Rows are frames and columns are channels: for one, two and three columns
// the frames arrive interleaved, in column order, as the nearest floats.
// (Longer sounds, bit for bit, are for playback_alsa_test.cpp.)
for channels = 1:3
    y = matrix(0.000123456789 * (1:5 * channels) - 0.05, 5, channels);
    y($, 1) = 1.5;
    pa_playwav(y);
    p = sono_test_played(dev);
    assert_checkequal(p, expected_played(y));
    assert_checkequal(p((512 + 4) * channels + 1), 1.5);
end

// Rates and devices are truncated toward zero; each still plays.
y = [0.25 -0.25; 0.5 -0.5; 0.75 -0.75];
pa_playwav(y, 44100.9);
assert_checkequal(sono_test_played(dev), expected_played(y));
pa_playwav(y, 8000, pa_defaultoutputdeviceid() + 0.9);
assert_checkequal(sono_test_played(dev), expected_played(y));
// A row vector is one frame of as many channels.
pa_playwav([0.1 0.2], 8000);
assert_checkequal(sono_test_played(dev), expected_played([0.1 0.2]));

// Asking for a value: Scilab's verdict for a command that returns nothing,
// given before anything plays (the device holds the sound played before).
assert_checkerror("r = pa_playwav(y)", "pa_playwav: Wrong number of output argument(s): 0 expected.");
assert_checkequal(sono_test_played(dev), expected_played([0.1 0.2]));

// Every message a user can provoke, and nothing played for any of them.
q = """";
cases = [
    "pa_playwav(""y"")",             "pa_playwav: Wrong type for input argument #1: A matrix expected."
    "pa_playwav(int8([1 2; 3 4]))",  "pa_playwav: Wrong type for input argument #1: A matrix expected."
    "pa_playwav(y, ""8000"")",       "pa_playwav: Wrong type for input argument #2: A matrix expected."
    "pa_playwav(y, [8000 16000])",   "pa_playwav: Wrong size for input argument #2."
    "pa_playwav(y, 8000, 1 + 2*%i)", "pa_playwav: Wrong type for input argument #3: Real scalar expected."
    "pa_playwav(y, ""x"", %i)",      "pa_playwav: Wrong type for input argument #2: A matrix expected."
    "pa_playwav(y, [1 2], %i)",      "pa_playwav: Wrong size for input argument #2."
    "pa_playwav()",                  "pa_playwav: Wrong number of input argument(s): 1 to 3 expected."
    "pa_playwav(y, 8000, 0, 1)",     "pa_playwav: Wrong number of input argument(s): 1 to 3 expected."
    "[a, b] = pa_playwav(y)",        "pa_playwav: Wrong number of output argument(s): 0 to 1 expected."
    "pa_playwav([])",                "pa_playwav: error: " + q + "Bad buffer pointer" + q + "."
    "pa_playwav(y * %i)",            "pa_playwav: Wrong type for input argument #1: A real matrix expected."
    "pa_playwav(y + 0 * %i)",        "pa_playwav: Wrong type for input argument #1: A real matrix expected."
    "pa_playwav(zeros(3, 2, 2))",    "pa_playwav: Wrong size for input argument #1: A 2-D matrix expected."
    "pa_playwav(y, zeros(1, 1, 2) + 8000)", "pa_playwav: Wrong size for input argument #2."
    "pa_playwav(y, 8000, zeros(1, 1, 2))",  "pa_playwav: Wrong size for input argument #3."
    "pa_playwav(y, %nan)",           "pa_playwav: error: " + q + "Invalid sample rate" + q + "."
    "pa_playwav(y, %inf)",           "pa_playwav: error: " + q + "Invalid sample rate" + q + "."
    "pa_playwav(y, -%inf)",          "pa_playwav: error: " + q + "Invalid sample rate" + q + "."
    "pa_playwav(y, 8000, %nan)",     "pa_playwav: error: " + q + "Invalid device" + q + "."
    "pa_playwav(y, 8000, %inf)",     "pa_playwav: error: " + q + "Invalid device" + q + "."
    "pa_playwav(y, 8000, 99)",       "pa_playwav: error: " + q + "Invalid device" + q + "."
    "pa_playwav(y, 8000, -1)",       "pa_playwav: error: " + q + "Invalid device" + q + "."
    ];
mdelete(fullfile(dev, "out.raw"));
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
if isfile(fullfile(dev, "out.raw")) then
    assert_checkequal(sono_test_played(dev), []);
end
// Scilab carries on: the next sound plays.
pa_playwav(y);
assert_checkequal(sono_test_played(dev), expected_played(y));
sono_test_release(dev);

// No devices at all: no default device to play on.
sono_test_no_devices();
assert_checkequal(pa_defaultoutputdeviceid(), -1);
assert_checkerror("pa_playwav(y)", "pa_playwav: error: " + q + "Invalid device" + q + ".");
