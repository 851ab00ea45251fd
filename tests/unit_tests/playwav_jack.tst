// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// pa_playwav on a JACK server with the dummy backend at 48 kHz: the defaults
// and the messages as Scilab shows them. How long a sound takes on it is for
// the integration tests (playback_jack_test.cpp).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end

// Without ALSA devices, JACK's device is the only one and the default.
sono_test_no_devices();
pid = sono_test_start_jack(48000, "play");
try
    assert_checkequal(pa_getdevicecount(), 1);
    assert_checkequal(pa_defaultoutputdeviceid(), 0);

    // The defaults are the server's rate and its device; a statement call
    // shows no ans.
    clear ans;
    pa_playwav(zeros(4800, 2));
    assert_checkfalse(exists("ans") == 1);
    pa_playwav(zeros(4800, 2), 48000, 0);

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
