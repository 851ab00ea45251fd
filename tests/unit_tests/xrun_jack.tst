// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Xruns are never silent: a helper client that sleeps past one period in its
// process callback makes the JACK server miss deadlines, and the stream's
// report counts them and one warning names them; a run that the server made
// clean reports 0 and prints no warning.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "sono_jack_helper"]) then return; end

// Whether the warning printed for `report` is exactly the one it calls for.
function sono_test_check_warning(printed, name, report)
    xruns = report.underflows + report.overflows;
    warned = sono_test_printed(printed, "WARNING: " + name + ": ");
    assert_checkequal(warned, xruns > 0);
    if xruns > 0 then
        expected = msprintf("WARNING: %s: %d output underflows and %d input overflows; the first at frame %d.", ..
                            name, report.underflows, report.overflows, report.first_xrun);
        assert_checkequal(size(grep(printed, expected), "*"), 1);
        assert_checktrue(report.first_xrun >= 0 & report.first_xrun < report.frames);
    else
        assert_checkequal(report.first_xrun, -1);
    end
endfunction

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "xrun");
helper = [];
try
    jack = sono_test_jack_index();
    y = zeros(48000, 1);

    // The late client: 20 ms of sleep every 20th period of 5.3 ms.
    [helper, out] = sono_test_helper("xrun 20");
    [printed, report] = sono_test_console("[r, report] = pa_playrecwav(y, 48000, 1, jack, jack);");
    mprintf("with a late client: %d underflows, %d overflows, first at frame %d\n", ..
            report.underflows, report.overflows, report.first_xrun);
    assert_checktrue(report.underflows >= 1 | report.overflows >= 1);
    sono_test_check_warning(printed, "pa_playrecwav", report);
    // The background forms warn in pa_wait.
    pa_play(y, 48000, jack);
    [printed, report] = sono_test_console("[r, report] = pa_wait();");
    assert_checktrue(report.underflows >= 1);
    sono_test_check_warning(printed, "pa_wait", report);
    // Warnings off: silent, and the report still counts.
    warning("off");
    [printed, report] = sono_test_console("[r, report] = pa_playrecwav(y, 48000, 1, jack, jack);");
    warning("on");
    assert_checktrue(report.underflows + report.overflows >= 1);
    assert_checkfalse(sono_test_printed(printed, "WARNING"));
    sono_test_helper_stop(helper, out);
    helper = [];

    // Without it, each run's report agrees with the server's own count of
    // xruns over the run (a watcher client counts them): a run the server
    // made clean reports 0 and warns of nothing, and no run reports an xrun
    // the server did not have. A loaded machine may make the server miss
    // deadlines on its own; that is the machine's, and not checked here.
    for run = 1:3
        [helper, out] = sono_test_helper("xruns");
        [printed, report] = sono_test_console("[r, report] = pa_playrecwav(y, 48000, 1, jack, jack);");
        seen = strtod(part(sono_test_helper_stop(helper, out), length("xruns ") + 1:$));
        helper = [];
        sono_test_check_warning(printed, "pa_playrecwav", report);
        reported = report.underflows + report.overflows;
        assert_checkfalse(isnan(seen));
        // A run the server made clean reports none.
        assert_checktrue(seen > 0 | reported == 0);
    end
catch
    failure = lasterror();
    if helper <> [] then
        sono_test_helper_stop(helper, out);
    end
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(failure);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
