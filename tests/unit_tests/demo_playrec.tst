// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The play-and-record demo on the virtual device: it finds the echo 0.1 s
// late, saves the played and the recorded chirp as WAV files (and their
// spectrograms where sox is found), and leaves the virtual device as it was.

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
outdir = TMPDIR + "/demo_playrec";
setenv("SONO_DEMO_OUTPUT", outdir);
file = TMPDIR + "/demo_playrec.txt";
id = diary(file);
exec(root + "demos/sono_playrec.dem.sce", -1);
diary(id, "close");
printed = mgetl(file);
assert_checkequal(sono_virtualdevice(), "off");
assert_checkfalse(grep(printed, "the recording is the chirp 4410 frames (0.100 s) later") == []);

fs = 44100;
t = (0:fs - 1)' / fs;
chirp = 0.5 * sin(2 * %pi * (200 * t + (8000 - 200) * t .^ 2 / 2)) .* min(1, min(t, 1 - t) / 0.02);
[played, rate] = wavread(outdir + "/sono_demo_chirp_played.wav");
assert_checkequal(rate, fs);
// wavwrite stores 16-bit samples.
assert_checkalmostequal(played', chirp, 0, 2 / 32768);
recorded = wavread(outdir + "/sono_demo_chirp_recorded.wav")';
assert_checkalmostequal(recorded, [zeros(4410, 1); 0.5 * chirp(1:$ - 4410)], 0, 2 / 32768);
[found, status] = unix_g("command -v sox");
if status == 0 then
    assert_checktrue(isfile(outdir + "/sono_demo_chirp_played.png"));
    assert_checktrue(isfile(outdir + "/sono_demo_chirp_recorded.png"));
end
