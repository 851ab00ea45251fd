// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Playing and recording on the virtual device, through the real commands.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
sono_virtualdevice("on");

// What PortAudio says about it.
[names, rates, maxin, maxout, lowin, lowout] = pa_deviceinfo();
assert_checkequal(names, ["sono_virtual"; "default"]);
assert_checkequal(rates, [44100; 44100]);
assert_checkequal(maxin, int32([128; 128]));
assert_checkequal(maxout, int32([128; 128]));
t = sono_devicetable();
assert_checkequal(size(t, 1), 3);
assert_checktrue(strindex(t(2), "sono_virtual") <> []);
assert_checktrue(strindex(t(pa_defaultoutputdeviceid() + 2), "output") <> []);
assert_checktrue(strindex(t(pa_defaultinputdeviceid() + 2), "input") <> []);

// Played samples arrive in the file as they were (as 32-bit floats), on
// the default device at its default rate and on each device by number.
y = [(1:1000)', -(1:1000)'] / 1024;
for call = ["pa_playwav(y)", "pa_playwav(y, 8000)", "pa_playwav(y, 44100, 0)", "pa_playwav(y, 44100, 1)"]
    execstr(call);
    p = sono_virtualdevice_played(2);
    assert_checkequal(p(1:1000, :), y);
    assert_checkequal(p(1001:$, :), zeros(size(p, 1) - 1000, 2));
end

// The leading silence that PortAudio writes depends on the rate (768 frames
// at 48 kHz, 512 at 8 and 44.1 kHz): told the rate, the helper leaves out
// exactly that much, for one channel and for two.
for rate = [8000, 44100, 48000]
    pa_playwav(y, rate);
    p = sono_virtualdevice_played(2, rate);
    assert_checkequal(p(1:1000, :), y);
    assert_checkequal(p(1001:$, :), zeros(size(p, 1) - 1000, 2));
    pa_playwav(y(:, 2), rate, 0);
    p = sono_virtualdevice_played(1, rate);
    assert_checkequal(p(1:1000), y(:, 2));
end
[p, file] = sono_virtualdevice_played(1, 48000);
assert_checkequal(size(p, 1), fileinfo(file)(1) / 4 - 768);
cases = [
    "sono_virtualdevice_played(2, 0)",      "sono_virtualdevice_played: Wrong value for input argument #2: A positive sample rate expected."
    "sono_virtualdevice_played(2, %nan)",   "sono_virtualdevice_played: Wrong value for input argument #2: A positive sample rate expected."
    "sono_virtualdevice_played(2, [1 2])",  "sono_virtualdevice_played: Wrong value for input argument #2: A positive sample rate expected."
    "sono_virtualdevice_played(2, ""a"")",  "sono_virtualdevice_played: Wrong value for input argument #2: A positive sample rate expected."
    "sono_virtualdevice_played(2, 1, 3)",   "Wrong number of input arguments."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end

// Recorded samples are the capture file's, from its start at each call;
// the played file is left alone.
pa_playwav(y);
x = [(1:600)', -(1:600)', (601:1200)'] / 2048;
sono_virtualdevice_input(x);
r = pa_recordwav(500, 44100, 3);
assert_checkequal(r, x(1:500, :));
r = pa_recordwav(500, 44100, 3, 0);
assert_checkequal(r, x(1:500, :));
p = sono_virtualdevice_played(2);
assert_checkequal(p(1:1000, :), y);
// The defaults: 2 channels, the default input device at its default rate.
sono_virtualdevice_input(x(:, 1:2));
r = pa_recordwav(100);
assert_checkequal(r, x(1:100, 1:2));

// PortAudio's verdicts come back as its texts.
assert_checkerror("pa_playwav(y, 44100, 7)", "pa_playwav: error: ""Invalid device"".");
assert_checkerror("pa_recordwav(100, 44100, 2, 7)", "pa_recordwav: error: ""Invalid device"".");
assert_checkerror("pa_recordwav(0)", "pa_recordwav: error: ""Bad buffer pointer"".");
assert_checkerror("pa_playwav([])", "pa_playwav: error: ""Bad buffer pointer"".");
sono_virtualdevice("off");

// The README's snippet for the virtual device runs as written, with fs and y
// as its Commands section makes them.
readme = mgetl(sono_toolboxpath() + "README.md");
section = find(readme == "### The virtual device");
assert_checkequal(size(section, "*"), 1);
opening = find(readme == "```scilab");
opening = opening(find(opening > section, 1));
closing = find(readme == "```");
closing = closing(find(closing > opening, 1));
fs = 44100;
y = 0.2 * sin(2 * %pi * 440 * (0:fs-1)' / fs);
clear p r;
execstr(readme(opening + 1:closing - 1));
assert_checkequal(size(p), [fs, 2]);
assert_checktrue(max(abs(p - [y, y])) < 1e-7);
assert_checkequal(size(r), [fs, 2]);
assert_checktrue(max(abs(r - [y, -y])) < 1e-7);
assert_checkequal(sono_virtualdevice(), "off");
