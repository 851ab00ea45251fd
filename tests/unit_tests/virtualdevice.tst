// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The virtual device's switch, configuration and files, and the device
// table's layout. What it plays and records is in virtualdevice_sound.tst.

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
none = sono_test_no_devices();
assert_checkequal(sono_virtualdevice(), "off");
assert_checkequal(pa_getdevicecount(), 0);

// On: the configuration in TMPDIR names the files there, absolutely.
[state, dir] = sono_virtualdevice("on");
assert_checkequal(state, "on");
assert_checkequal(sono_virtualdevice(), "on");
assert_checkequal(dir, TMPDIR + "/sono_virtualdevice");
conf = dir + "/asound.conf";
assert_checkequal(getenv("ALSA_CONFIG_PATH"), conf);
text = mgetl(conf);
assert_checktrue(grep(text, "file """ + dir + "/playback.raw""") <> []);
assert_checktrue(grep(text, "infile """ + dir + "/capture.raw""") <> []);
assert_checkequal(grep(text, "@"), []);
// Ten seconds of stereo silence to record from until told otherwise.
[info, ierr] = fileinfo(dir + "/capture.raw");
assert_checkequal(info(1), 480000 * 2 * 4);

// PortAudio sees the two devices at the next call, both defaults.
assert_checkequal(pa_getdevicecount(), 2);
assert_checkequal(pa_defaultinputdeviceid(), pa_defaultoutputdeviceid());
assert_checktrue(pa_defaultoutputdeviceid() >= 0);

// Off: back to what was there before, also after "on" twice, and off twice.
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);
assert_checkequal(pa_getdevicecount(), 0);
setenv("ALSA_CONFIG_PATH", TMPDIR + "/elsewhere.conf");
sono_virtualdevice("on");
sono_virtualdevice("ON");
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), TMPDIR + "/elsewhere.conf");
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), TMPDIR + "/elsewhere.conf");
// Where none was named, none is named again (asking PortAudio here would
// read the machine's configuration).
setenv("ALSA_CONFIG_PATH", "");
sono_virtualdevice("on");
sono_virtualdevice("off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), "");
sono_test_no_devices();

// Wrong arguments.
cases = [
    "sono_virtualdevice(""maybe"")", "sono_virtualdevice: Wrong value for input argument #1: ""on"" or ""off"" expected."
    "sono_virtualdevice(1)",         "sono_virtualdevice: Wrong type for input argument #1: A string expected."
    "sono_virtualdevice([""on"", ""off""])", "sono_virtualdevice: Wrong type for input argument #1: A string expected."
    "sono_virtualdevice(list(""on""))", "sono_virtualdevice: Wrong type for input argument #1: A string expected."
    "sono_virtualdevice(sin)",       "sono_virtualdevice: Wrong type for input argument #1: A string expected."
    "sono_virtualdevice_input(""x"")", "sono_virtualdevice_input: Wrong type for input argument #1: A real matrix expected."
    "sono_virtualdevice_input(%i)",  "sono_virtualdevice_input: Wrong type for input argument #1: A real matrix expected."
    "sono_virtualdevice_played(0)",  "sono_virtualdevice_played: Wrong value for input argument #1: A positive integer expected."
    "sono_virtualdevice_played(1.5)", "sono_virtualdevice_played: Wrong value for input argument #1: A positive integer expected."
    "sono_virtualdevice_played(1)",  "sono_virtualdevice_played: Nothing has been played on the virtual device yet."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
// Wrong counts of arguments, named by the function; Scilab's numbers of
// count errors (77 for inputs, 78 for outputs).
cases = [
    "sono_virtualdevice(""on"", 1)",  "sono_virtualdevice: Wrong number of input arguments: 0 or 1 expected.", "77"
    "[a, b, c] = sono_virtualdevice()", "sono_virtualdevice: Wrong number of output arguments: 0 to 2 expected.", "78"
    "sono_devicetable(1)",            "sono_devicetable: Wrong number of input arguments: 0 expected.", "77"
    "sono_devicetable(""a"", 2)",     "sono_devicetable: Wrong number of input arguments: 0 expected.", "77"
    "[a, b] = sono_devicetable()",    "sono_devicetable: Wrong number of output arguments: 0 to 1 expected.", "78"
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2), evstr(cases(i, 3)));
end
// The counts that are right: no output named, or every one.
assert_checkequal(sono_devicetable(), "No sound devices.");
t = sono_devicetable();
assert_checkequal(t, "No sound devices.");
sono_virtualdevice();
assert_checkequal(ans, "off");
[state, dir] = sono_virtualdevice();
assert_checkequal([state, dir], ["off", TMPDIR + "/sono_virtualdevice"]);

// While a background stream runs, PortAudio stays initialized with the
// devices it had at the start, so the switch is refused and changes nothing;
// once the stream has ended it works. The device has no clock: a stream of
// 1e7 frames runs for a tenth of a second or so, and a switch tried after
// it has ended is no test of the refusal. So each attempt starts a new
// stream and tries to switch at once, until a switch is refused; a switch
// that went through must have come after the end.
function sono_test_switch_refused(action, conf)
    refused = %f;
    for attempt = 1:10
        before = sono_virtualdevice();
        pa_play(zeros(1e7, 1), 44100);
        refused = execstr("sono_virtualdevice(action)", "errcatch") <> 0;
        if refused then
            assert_checkequal(lasterror(), ..
                "sono_virtualdevice: a stream is running; pa_wait() or pa_stop() it before switching the device.");
            assert_checkequal(getenv("ALSA_CONFIG_PATH"), conf);
            assert_checkequal(sono_virtualdevice(), before);
            // Asked without a change, it answers as ever.
            assert_checkequal(sono_virtualdevice(before), before);
            assert_checkequal(getenv("ALSA_CONFIG_PATH"), conf);
            pa_stop();
            pa_wait();
            break;
        end
        assert_checkequal(pa_status(), %f);
        assert_checkequal(sono_virtualdevice(before), before);
        pa_wait();
    end
    assert_checktrue(refused);
    assert_checkequal(getenv("ALSA_CONFIG_PATH"), conf);
endfunction
// "off" while a stream plays on the virtual device.
sono_virtualdevice("on");
sono_test_switch_refused("off", conf);
assert_checkequal(pa_getdevicecount(), 2);
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);
assert_checkequal(pa_getdevicecount(), 0);
// "on" while a stream plays on another configuration of the same device
// (the virtual device is off as far as the switch knows).
copied = TMPDIR + "/copied_virtual.conf";
assert_checktrue(mputl(mgetl(conf), copied));
setenv("ALSA_CONFIG_PATH", copied);
sono_test_switch_refused("on", copied);
assert_checkequal(sono_virtualdevice("on"), "on");
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), copied);
// A stream that has ended, collected or not, holds nothing.
sono_virtualdevice("on");
pa_record(10, 44100, 2);
for i = 1:1000
    if ~pa_status() then
        break;
    end
    sleep(10);
end
assert_checkequal(pa_status(), %f);
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(size(pa_wait()), [10, 2]);
sono_test_no_devices();

// The capture file holds the frames interleaved, as 32-bit floats.
file = sono_virtualdevice_input([1 2; 3 4; 5 6] / 8);
fd = mopen(file, "rb");
assert_checkequal(mget(10, "fl", fd), [1 2 3 4 5 6] / 8);
mclose(fd);

// The played file: 512 silent frames, the sound, silence to a multiple of
// 256 frames; read back with the leading silence left out.
frames = 300;
sound = [(1:frames)', -(1:frames)'] / 512;
raw = [zeros(512, 2); sound; zeros(768 - 512 - frames + 256, 2)];
fd = mopen(dir + "/playback.raw", "wb");
mput(matrix(raw.', 1, -1), "fl", fd);
mclose(fd);
[played, file] = sono_virtualdevice_played(2);
assert_checkequal(file, dir + "/playback.raw");
assert_checkequal(size(played), [size(raw, 1) - 512, 2]);
assert_checkequal(played(1:frames, :), sound);
assert_checkequal(played(frames + 1:$, :), zeros(size(played, 1) - frames, 2));
// Read as one channel, the same floats come frame after frame.
mono = sono_virtualdevice_played(1);
assert_checkequal(mono(1:4), [0; 0; 0; 0]);
assert_checkequal(size(mono, 1), 2 * size(raw, 1) - 512);

// The device table: numbers, names, channels, rate, latencies in ms
// ("-" for none), and the marks on the defaults.
t = sono_devicetable_format(["sono_virtual"; "default"; "a longer name"], [44100; 48000; 8000], ..
    int32([128; 0; 2]), int32([128; 2; 0]), [0.0087; -1; 0.02], [0.0087; 0.005; -1], 1, 0);
assert_checkequal(size(t, 1), 4);
assert_checkequal(t(1), "  #  name            in  out   rate/Hz   low in/ms  low out/ms  default");
assert_checkequal(t(2), "  0  sono_virtual   128  128     44100         8.7         8.7  output");
assert_checkequal(t(3), "  1  default          0    2     48000           -         5.0  input");
assert_checkequal(t(4), "  2  a longer name    2    0      8000        20.0           -");
t = sono_devicetable_format(["a"], 44100, int32(2), int32(2), 0.01, 0.01, 0, 0);
assert_checkequal(t(2), "  0  a       2    2     44100        10.0        10.0  input, output");
// With the host API names: a column of their own after the names.
t = sono_devicetable_format(["sono_virtual"; "system"], [44100; 48000], int32([128; 2]), int32([128; 2]), ..
    [0.0087; 0.005], [0.0087; 0.005], 0, 1, ["ALSA"; "JACK Audio Connection Kit"]);
assert_checkequal(t(1), "  #  name          host API                    in  out   rate/Hz   low in/ms  low out/ms  default");
assert_checkequal(t(2), "  0  sono_virtual  ALSA                       128  128     44100         8.7         8.7  input");
assert_checkequal(t(3), "  1  system        JACK Audio Connection Kit    2    2     48000         5.0         5.0  output");
assert_checkequal(sono_devicetable_format([], [], [], [], [], [], -1, -1), "No sound devices.");
assert_checkequal(sono_devicetable_format(emptystr(0, 1), zeros(0, 1), int32(zeros(0, 1)), ..
    int32(zeros(0, 1)), zeros(0, 1), zeros(0, 1), -1, -1), "No sound devices.");
