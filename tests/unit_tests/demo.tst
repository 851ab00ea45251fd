// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The demo on a machine without sound hardware: it turns the virtual device
// on, plays, records, saves the played tone as a WAV file (and a spectrogram
// where sox is found), and turns the device off again.

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
outdir = TMPDIR + "/demo";
setenv("SONO_DEMO_OUTPUT", outdir);
said = TMPDIR + "/demo_said.txt";
diary(said, "new");
exec(root + "demos/sono_tour.dem.sce", -1);
diary(said, "close");
assert_checkequal(sono_virtualdevice(), "off");
// The recording is told apart from a real one: its input is the demo's own.
said = mgetl(said);
assert_checktrue(grep(said, "the virtual device''s input is a 660 Hz tone (peaks 0.5 and 0.25) that this demo set") <> []);
assert_checkequal(grep(said, "FAILED"), []);

wav = outdir + "/sono_demo_played.wav";
assert_checktrue(isfile(wav));
[y, fs] = wavread(wav);
assert_checkequal(fs, 44100);
y = y';
assert_checkequal(size(y), [22050, 2]);
t = (0:22049)' / fs;
tone = 0.25 * min(1, min(t, 0.5 - t) / 0.02) .* sin(2 * %pi * 440 * t);
// wavwrite stores 16-bit samples.
assert_checkalmostequal(y, [tone, tone], 0, 2 / 32768);
[found, status] = unix_g("command -v sox");
if status == 0 then
    assert_checktrue(isfile(outdir + "/sono_demo_played.png"));
    // Zoomed on the tone, not on 0 to 22 kHz.
    assert_checktrue(grep(said, "its spectrogram (0 to 1 kHz) in " + outdir + "/sono_demo_played.png") <> []);
end

// The demo's gateway for Scilab's demo browser names existing scripts.
exec(root + "demos/sono.dem.gateway.sce", -1);
for k = 1:size(subdemolist, 1)
    assert_checktrue(isfile(subdemolist(k, 2)));
end
