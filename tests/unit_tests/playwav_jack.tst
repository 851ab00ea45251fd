// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// pa_playwav in real time, on a JACK server with the dummy backend at 48 kHz.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// Without ALSA devices, JACK's device is the only one and the default.
sono_test_no_devices();
pid = sono_test_start_jack(48000, "sonoplay");
try
    assert_checkequal(pa_getdevicecount(), 1);
    assert_checkequal(pa_defaultoutputdeviceid(), 0);

    // One second of sound returns after about one second.
    y = zeros(48000, 2);
    tic();
    pa_playwav(y, 48000, 0);
    t = toc();
    mprintf("48000 frames at 48 kHz on JACK: %.3f s\n", t);
    assert_checktrue(t >= 1.0);
    assert_checktrue(t <= 1.3);

    // The defaults are the server's rate and its device.
    pa_playwav(zeros(4800, 2));

    // A rate the server does not run at is refused, and Scilab carries on.
    assert_checkerror("pa_playwav(zeros(4410, 2), 44100, 0)", ..
                      "pa_playwav: error: ""Invalid sample rate"".");
    pa_playwav(zeros(4800, 2), 48000, 0);
catch
    failure = lasterror();
    sono_test_stop_jack(pid);
    error(failure);
end
sono_test_stop_jack(pid);
