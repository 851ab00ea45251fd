// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Recording in real time from a JACK server with the dummy backend. Without
// ALSA devices, JACK's device is the only one and the default input.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

sono_test_no_devices();
pid = sono_test_start_jack(48000, "sonorec");
// The server is stopped whatever happens; a failure is raised after that.
try
    assert_checkequal(pa_getdevicecount(), 1);
    assert_checkequal(pa_defaultinputdeviceid(), 0);

    // A recording returns once its frames are in, never before (the upper
    // bounds hold on a loaded machine; scripts/engine-timing gives figures).
    tic();
    y = pa_recordwav(4800);
    t = toc();
    assert_checkequal(size(y), [4800 2]);
    mprintf("0.1 s recording: %.3f s\n", t);
    assert_checktrue(t >= 0.1 & t <= 3);

    tic();
    y = pa_recordwav(96000, 48000, 1, 0);
    t = toc();
    assert_checkequal(size(y), [96000 1]);
    mprintf("2 s recording: %.3f s\n", t);
    assert_checktrue(t >= 2 & t <= 5);

    // A rate other than the server's.
    assert_checkerror("pa_recordwav(4800, 44100)", "pa_recordwav: error: ""Invalid sample rate"".");
catch
    failure = lasterror();
    sono_test_stop_jack(pid);
    error(failure);
end
sono_test_stop_jack(pid);
