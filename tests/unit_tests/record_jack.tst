// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// pa_recordwav on a JACK server with the dummy backend: the defaults, the
// shape of what comes back and the messages as Scilab shows them. How long a
// recording takes on it is for the integration tests (record_jack_test.cpp).
// Without ALSA devices, JACK's device is the only one and the default input.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end

sono_test_no_devices();
pid = sono_test_start_jack(48000, "rec");
// The server is stopped whatever happens; a failure is raised after that.
try
    assert_checkequal(pa_getdevicecount(), 1);
    assert_checkequal(pa_defaultinputdeviceid(), 0);

    // The defaults: two channels from the default input at the server's rate.
    y = pa_recordwav(4800);
    assert_checkequal(size(y), [4800 2]);
    assert_checkequal(typeof(y), "constant");
    assert_checktrue(isreal(y));
    // Rate, channels and device given; a statement call shows ans.
    pa_recordwav(2400, 48000, 1, 0);
    assert_checkequal(size(ans), [2400 1]);

    // A rate other than the server's.
    assert_checkerror("pa_recordwav(4800, 44100)", "pa_recordwav: error: ""Invalid sample rate"".");
catch
    failure = lasterror();
    sono_test_stop_jack(pid);
    error(failure);
end
sono_test_stop_jack(pid);
