// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Xruns are never silent: a helper client that sleeps past one period in its
// process callback makes the JACK server miss deadlines, and the stream's
// report counts them and one warning names them; a clean run reports 0 and
// prints no warning.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);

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

    // Without it: a clean run reports 0 and warns of nothing. A loaded
    // machine may still miss a deadline now and then; the report then says
    // so with its warning, and one of a few runs is clean.
    clean = %f;
    for run = 1:5
        [printed, report] = sono_test_console("[r, report] = pa_playrecwav(y, 48000, 1, jack, jack);");
        sono_test_check_warning(printed, "pa_playrecwav", report);
        if report.underflows + report.overflows == 0 then
            clean = %t;
            break;
        end
    end
    assert_checktrue(clean);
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
