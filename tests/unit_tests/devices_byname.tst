// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Devices by name, host APIs and the format check, in a real Scilab over real
// PortAudio: the virtual device, then ALSA file devices beside a JACK dummy
// server, compared with what PortAudio itself reports (sono_list_devices).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
lister = sono_test_program("sono_list_devices");
if lister == "" then
    mprintf("skipped: sono_list_devices, a program of the build, is not there\n");
    return;
end
assert_checktrue(isfile(lister));

// PortAudio's own host API records (one row each: type, device count,
// default input, default output) and each device's host API name.
function [names, numbers, deviceapis] = sono_portaudio_hostapis(lister)
    out = unix_g(lister + " 2>/dev/null");
    names = [];
    numbers = zeros(0, 4);
    deviceapis = [];
    for i = 1:size(out, "*")
        line = out(i);
        bars = strindex(line, "|");
        if part(line, 1:8) == "hostapi " then
            assert_checktrue(size(bars, "*") >= 5); // every host API has a record here
            fields = strsplit(part(line, bars(1) + 1:bars(5) - 1), "|");
            numbers = [numbers; strtod(fields')];
            names = [names; part(line, bars(5) + 1:length(line))];
        elseif part(line, 1:14) == "devicehostapi " then
            deviceapis = [deviceapis; part(line, bars(1) + 1:length(line))];
        end
    end
endfunction

function sono_check_hostapis_against_portaudio(lister)
    [names, types, defin, defout, counts] = pa_hostapiinfo();
    [pnames, pnumbers, pdeviceapis] = sono_portaudio_hostapis(lister);
    assert_checkequal(names, pnames);
    assert_checkequal([types, counts, defin, defout], pnumbers);
    [n, sr, mi, mo, li, lo, hi, ho, h] = pa_deviceinfo();
    assert_checkequal(h, pdeviceapis);
    assert_checkequal(size(h), size(n));
endfunction

// --- The virtual device: devices 0 "sono_virtual" and 1 "default" ---------
sono_test_no_devices();
sono_virtualdevice("on");
assert_checkequal(pa_deviceinfo(), ["sono_virtual"; "default"]);

// A name plays exactly as the number it names.
y = [(1:1000)', -(1:1000)'] / 1024;
pa_playwav(y, 44100, 0);
bynumber = sono_virtualdevice_played(2);
pa_playwav(y, 44100, "virtual");
byname = sono_virtualdevice_played(2);
assert_checkequal(byname, bynumber);
assert_checkequal(byname(1:1000, :), y);
assert_checkequal(pa_finddevice("VIRT", "output"), 0);
assert_checkequal(pa_finddevice("VIRT"), 0);
// An exact name is chosen over names that contain it.
assert_checkequal(pa_finddevice("Default", "input"), 1);
assert_checkequal(pa_finddevice("ALSA: default", "output"), 1);

// The same for a recording, with the host API named.
x = [(1:600)', -(1:600)', (601:1200)'] / 2048;
sono_virtualdevice_input(x);
r = pa_recordwav(500, 44100, 3, "alsa: sono_virtual");
assert_checkequal(r, x(1:500, :));

// Nothing, or more than one, is an error that lists the devices.
assert_checkerror("pa_playwav(y, 44100, ""nothing"")", ..
    "pa_playwav: no output device matches ""nothing""; devices are: 0 ""sono_virtual"", 1 ""default"".");
assert_checkerror("pa_playwav(y, 44100, ""L"")", ..
    "pa_playwav: ""L"" matches several output devices: 0 ""sono_virtual"", 1 ""default"".");
assert_checkerror("pa_recordwav(100, 44100, 2, ""nothing"")", ..
    "pa_recordwav: no input device matches ""nothing""; devices are: 0 ""sono_virtual"", 1 ""default"".");
assert_checkerror("pa_finddevice(""JACK: system"")", ..
    "pa_finddevice: no device matches ""JACK: system""; devices are: 0 ""sono_virtual"", 1 ""default"".");
assert_checkerror("pa_finddevice(""t"", ""input"")", ..
    "pa_finddevice: ""t"" matches several input devices: 0 ""sono_virtual"", 1 ""default"".");

// The format check, by name and by number.
[ok, why] = pa_isformatsupported("virtual", 44100, 3, "input");
assert_checkequal(ok, %t);
assert_checkequal(why, "");
assert_checkequal(pa_isformatsupported(1, 44100, 2), %t);
[ok, why] = pa_isformatsupported(0, 44100, 1000);
assert_checkequal(ok, %f);
assert_checkequal(why, "Invalid number of channels");
[ok, why] = pa_isformatsupported(7, 44100, 2);
assert_checkequal([string(ok), why], ["F", "Invalid device"]);
sono_check_hostapis_against_portaudio(lister);

// Argument errors.
cases = [
    "pa_finddevice(1)", "pa_finddevice: Wrong type for input argument #1: A string expected."
    "pa_finddevice([""a"", ""b""])", "pa_finddevice: Wrong size for input argument #1."
    "pa_finddevice(""a"", ""both"")", "pa_finddevice: Wrong value for input argument #2: ""input"" or ""output"" expected."
    "pa_finddevice()", "pa_finddevice: Wrong number of input argument(s): 1 to 2 expected."
    "pa_playwav(y, 44100, [""a""; ""b""])", "pa_playwav: Wrong size for input argument #3."
    "pa_playwav(y, 44100, int8(0))", "pa_playwav: Wrong type for input argument #3: A matrix expected."
    "pa_isformatsupported(%t, 44100, 2)", "pa_isformatsupported: Wrong type for input argument #1: A scalar or a string expected."
    "pa_isformatsupported(0, ""x"", 2)", "pa_isformatsupported: Wrong type for input argument #2: A scalar expected."
    "pa_isformatsupported(0, 44100, 2, ""in"")", "pa_isformatsupported: Wrong value for input argument #4: ""input"" or ""output"" expected."
    "pa_isformatsupported(""nothing"", 44100, 2, ""input"")", "pa_isformatsupported: no input device matches ""nothing""; devices are: 0 ""sono_virtual"", 1 ""default""."
    "pa_hostapiinfo(1)", "pa_hostapiinfo: Wrong number of input argument(s): 0 expected."
    "[a, b, c, d, e, f] = pa_hostapiinfo()", "pa_hostapiinfo: Wrong number of output argument(s): 1 to 5 expected."
    "[a, b, c, d, e, f, g, h, i, j] = pa_deviceinfo()", "pa_deviceinfo: Wrong number of output argument(s): 1 to 9 expected."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
sono_virtualdevice("off");

// --- ALSA file devices beside a JACK dummy server --------------------------
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end
dev = sono_test_file_device();
pid = sono_test_start_jack(48000, "devs");
try
    sono_check_hostapis_against_portaudio(lister);
    [names, types, defin, defout, counts] = pa_hostapiinfo();
    assert_checktrue(or(names == "ALSA"));
    assert_checktrue(or(names == "JACK Audio Connection Kit"));
    [n, sr, mi, mo, li, lo, hi, ho, h] = pa_deviceinfo();
    jack = pa_finddevice("JACK: system", "output");
    assert_checkequal(n(jack + 1), "system");
    assert_checkequal(h(jack + 1), "JACK Audio Connection Kit");
    assert_checkequal(pa_finddevice("jack:system", "input"), jack);
    assert_checkequal(h(pa_finddevice("ALSA: filedev") + 1), "ALSA");

    // Played on JACK: in real time, and nothing reaches the file device.
    pa_playwav(zeros(100, 2), 44100, "filedev");
    before = sono_test_played(dev);
    tic();
    pa_playwav(zeros(24000, 2), 48000, "JACK: system");
    t = toc();
    mprintf("24000 frames at 48 kHz on ""JACK: system"": %.3f s\n", t);
    assert_checktrue(t >= 0.5);
    assert_checkequal(sono_test_played(dev), before);

    // JACK runs only at its server's rate.
    [ok, why] = pa_isformatsupported("JACK: system", 48000, 2);
    assert_checkequal([string(ok), why], ["T", ""]);
    [ok, why] = pa_isformatsupported("JACK: system", 44100, 2);
    assert_checkequal([string(ok), why], ["F", "Invalid sample rate"]);
    assert_checkequal(pa_isformatsupported(jack, 48000, 2, "input"), %t);
catch
    failure = lasterror();
    sono_test_stop_jack(pid);
    sono_test_release(dev);
    error(failure);
end
sono_test_stop_jack(pid);
sono_test_release(dev);
