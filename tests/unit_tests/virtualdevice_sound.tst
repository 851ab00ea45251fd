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

// Recorded samples are the capture file's, from its start at each call;
// the played file is left alone.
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
