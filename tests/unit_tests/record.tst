// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The recording command in a real Scilab over real PortAudio, recording from
// the ALSA file device, whose input file holds known interleaved frames.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// 4096 stereo frames, channel 0 from 1.7 up, channel 1 from -3.2 down.
frames = [1.7 + (0:4095) / 1024; -3.2 - (0:4095) / 1024];
dev = sono_test_file_device(frames(:)');
// The samples as the device holds them: 32-bit floats.
fd = mopen(fullfile(dev, "in.raw"), "rb");
file = mget(2 * 4096, "f", fd);
mclose(fd);
left = file(1:2:$)';
right = file(2:2:$)';

// The plug device `default` is the default input.
d = pa_defaultinputdeviceid();
assert_checktrue(d >= 0);

// Two channels: column 1 is channel 0, column 2 channel 1, value for value,
// from the file's first frame on.
y = pa_recordwav(3000, 44100, 2, d);
assert_checkequal(size(y), [3000 2]);
assert_checkequal(y(:, 1), left(1:3000));
assert_checkequal(y(:, 2), right(1:3000));
assert_checkequal(y(1, :), [file(1) file(2)]);
assert_checktrue(abs(y(1, 1) - 1.7) < 1e-6 & abs(y(1, 2) + 3.2) < 1e-6);

// One channel: the file's samples in order.
y = pa_recordwav(3000, 44100, 1, d);
assert_checkequal(y, file(1:3000)');

// Frame counts are truncated.
y = pa_recordwav(1000.9, 44100, 2, d);
assert_checkequal(size(y), [1000 2]);
assert_checkequal(y(:, 1), left(1:1000));

// Defaults: the default device at its default rate, 2 channels.
y = pa_recordwav(3000);
assert_checkequal(y, [left(1:3000) right(1:3000)]);
y = pa_recordwav(500, 44100);
assert_checkequal(size(y), [500 2]);
y = pa_recordwav(500, 44100, 1);
assert_checkequal(y, file(1:500)');

// Every message a user can provoke.
cases = [
    "pa_recordwav([1 2])",                 "pa_recordwav: Wrong size for input argument #1."
    "pa_recordwav(""a"")",                 "pa_recordwav: Wrong type for input argument #1: A scalar expected."
    "pa_recordwav(%i)",                    "pa_recordwav: Wrong type for input argument #1: Real scalar expected."
    "pa_recordwav([%i %i])",               "pa_recordwav: Wrong size for input argument #1."
    "pa_recordwav(int8(5))",               "pa_recordwav: Wrong type for input argument #1: A scalar expected."
    "pa_recordwav(10, ""a"")",             "pa_recordwav: Wrong type for input argument #2: A scalar expected."
    "pa_recordwav(10, 44100, [1 2])",      "pa_recordwav: Wrong size for input argument #3."
    "pa_recordwav(10, 44100, 2, 1+%i)",    "pa_recordwav: Wrong type for input argument #4: Real scalar expected."
    "pa_recordwav(1, 2, 3, 4, 5)",         "pa_recordwav: Wrong number of input argument(s): 1 to 4 expected."
    "pa_recordwav()",                      "pa_recordwav: Wrong number of input argument(s): 1 to 4 expected."
    "[a, b] = pa_recordwav(10)",           "pa_recordwav: Wrong number of output argument(s): 1 expected."
    "pa_recordwav(0)",                     "pa_recordwav: error: ""Bad buffer pointer""."
    "pa_recordwav(-5)",                    "pa_recordwav: error: ""Bad buffer pointer""."
    "pa_recordwav(%nan)",                  "pa_recordwav: error: ""Bad buffer pointer""."
    "pa_recordwav(2^31)",                  "pa_recordwav: error: ""Bad buffer pointer""."
    "pa_recordwav(1e12)",                  "pa_recordwav: error: ""Bad buffer pointer""."
    "pa_recordwav(zeros(1, 1, 2))",        "pa_recordwav: Wrong size for input argument #1."
    "pa_recordwav(10, 44100, zeros(1, 1, 2))", "pa_recordwav: Wrong size for input argument #3."
    "pa_recordwav(1000, 44100, 2, 99)",    "pa_recordwav: error: ""Invalid device""."
    "pa_recordwav(1000, 44100, 2, -1)",    "pa_recordwav: error: ""Invalid device""."
    // Sizes that cannot be honoured end in a clear error, and nothing is
    // written outside the buffer.
    "pa_recordwav(2^31-1, 44100, 2, d)",   "pa_recordwav: error: ""Insufficient memory""."
    "pa_recordwav(1e9, 44100, 8, d)",      "pa_recordwav: error: ""Insufficient memory""."
    "pa_recordwav(1000, 44100, 0, d)",     "pa_recordwav: error: ""Invalid number of channels""."
    "pa_recordwav(1000, 44100, -1, d)",    "pa_recordwav: error: ""Invalid number of channels""."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end

// A refused call leaves no output behind.
clear y;
execstr("y = pa_recordwav(0)", "errcatch");
assert_checkfalse(exists("y") == 1);

// Scilab and PortAudio are still fine: the next recording works.
y = pa_recordwav(100, 44100, 2, d);
assert_checkequal(y, [left(1:100) right(1:100)]);

sono_test_release(dev);
