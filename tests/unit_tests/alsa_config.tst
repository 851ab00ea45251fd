// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// An ALSA_CONFIG_PATH that would make PortAudio abort the session (a file
// that is missing, empty, or has no default PCM): every command that starts
// PortAudio fails with an error that names the file, and the session goes on.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

missing = TMPDIR + "/sono_no_such.conf";
empty = TMPDIR + "/sono_empty.conf";
fd = mopen(empty, "wb");
mclose(fd);
nodefault = TMPDIR + "/sono_nodefault.conf";
mputl("pcm.lonely { type null }", nodefault);

calls = ["pa_getdevicecount()", "pa_defaultinputdeviceid()", "pa_defaultoutputdeviceid()", ..
         "pa_deviceinfo()", "pa_playwav(zeros(10, 1), 8000, 0)", "pa_recordwav(10, 8000, 1, 0)"];
names = ["pa_getdevicecount", "pa_defaultinputdeviceid", "pa_defaultoutputdeviceid", ..
         "pa_deviceinfo", "pa_playwav", "pa_recordwav"];
files = [missing, empty, nodefault];
reasons = ["does not exist", "is empty", "defines no PCM device named default"];
for f = 1:size(files, "*")
    setenv("ALSA_CONFIG_PATH", files(f));
    for c = 1:size(calls, "*")
        assert_checkerror(calls(c), msprintf("%s: ALSA_CONFIG_PATH names %s, which %s.", ..
                                             names(c), files(f), reasons(f)));
    end
    // The version commands do not start PortAudio.
    assert_checkequal(pa_getversion(), 1246720);
end

// Once the variable is mended, the next command works in the same session.
dev = sono_test_file_device();
assert_checkequal(pa_getdevicecount(), 2);
pa_playwav(0.25 * ones(300, 1), 44100);
assert_checktrue(or(sono_test_played(dev) == 0.25));
sono_test_release(dev);
assert_checkequal(pa_getdevicecount(), 0);
deletefile(empty);
deletefile(nodefault);
