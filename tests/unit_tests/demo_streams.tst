// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The demo of two streams at once: on a JACK dummy server the noise and the
// stimuli play at once on two handled streams; on the virtual device, which
// takes one playing stream, the second is refused by name and the stimuli
// play once the noise has stopped. Either way no stream is left.

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);

function said = run_demo(label)
    file = TMPDIR + "/sono_streams_" + label + ".txt";
    id = diary(file, "new");
    exec(root + "demos/sono_streams.dem.sce", -1);
    diary(id, "close");
    said = mgetl(file);
    assert_checkequal(grep(said, "FAILED"), []);
    assert_checkequal(size(pa_streams(), "*"), 0);
    assert_checktrue(grep(said, "streams left: 0") <> []);
    assert_checktrue(grep(said, "the stimuli stream wrote ") <> []);
endfunction

sono_test_no_devices();
said = run_demo("virtual");
assert_checktrue(grep(said, "a second stream that plays on this device is refused") <> []);
assert_checkequal(sono_virtualdevice(), "off");

if ~sono_test_have(["jackd"]) then return; end
dir = sono_test_file_device();
sono_test_no_devices();
pid = sono_test_start_jack(48000, "demstr", 256);
try
    said = run_demo("jack");
    assert_checkequal(grep(said, "refused"), []);
    // Both ran at once: pa_streams() showed the two, and the noise played on.
    assert_checktrue(grep(said, "(pa_play), running") <> []);
    assert_checktrue(grep(said, "(pa_open), running") <> []);
    assert_checktrue(grep(said, "the noise stream played") <> []);
catch
    message = lasterror();
    pa_stop("all");
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(message);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
