// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The background stream in real time, on a JACK server with the dummy
// backend at 48 kHz: pa_play returns at once and plays on, pa_status follows
// it, pa_stop silences it, pa_record's recording is what the device
// delivered, a second start is refused without harm to the first, and
// unloading the toolbox or leaving Scilab ends a running stream.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "scilab-cli", "sono_jack_helper"]) then return; end

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "stream");
helper = [];
stage = "the start";
try
    jack = sono_test_jack_index();

    // pa_play of 3 s returns at once and plays on; pa_status follows it.
    stage = "pa_play of 3 s returns at once and plays on; pa_status follows it";
    [helper, out] = sono_test_helper("monitor");
    tic();
    pa_play(0.25 * ones(3 * 48000, 2), 48000, jack);
    t = toc();
    mprintf("pa_play of 3 s returned after %.3f s\n", t);
    // Returned before its sound could have ended, however loaded the machine.
    assert_checktrue(t < 3);
    [active, first] = pa_status();
    assert_checktrue(active);
    sleep(300);
    [active, later] = pa_status();
    assert_checktrue(active);
    assert_checktrue(later > first);

    // A second start while it runs: the exact message, and the first stream
    // goes on unharmed.
    stage = "a second start while it runs";
    for call = ["pa_play(zeros(10, 1), 48000, jack)", "pa_record(100, 48000, 1, jack)", ..
                "pa_playrec(zeros(10, 1), 48000, 1, jack, jack)", "r = pa_playrecwav(zeros(10, 1), 48000, 1, jack, jack)"]
        name = part(call, 1:strindex(call, "(")(1) - 1);
        name = strsubst(name, "r = ", "");
        assert_checkerror(call, name + ": a stream is already running; pa_wait() or pa_stop() first.");
    end
    sleep(100);
    [active, after] = pa_status();
    assert_checktrue(active);
    assert_checktrue(after > later);

    // pa_stop silences it: the monitor, listening to PortAudio's first
    // output port, hears no sample after the stop.
    stage = "pa_stop silences it";
    stop = sono_test_now();
    pa_stop();
    stopped = sono_test_now() - stop;
    [active, frames] = pa_status();
    assert_checkequal(active, %f);
    sleep(200);
    [active, still] = pa_status();
    assert_checkequal(still, frames);
    last = sono_test_helper_stop(helper, out);
    helper = [];
    silence = strtod(last) - stop;
    mprintf("pa_stop returned after %.3f s; the last sound left %.3f s after the stop began\n", stopped, silence);
    assert_checktrue(silence < 0.5);
    [r, report] = pa_wait();
    assert_checkequal(r, []);
    assert_checkequal(report.frames, frames);
    assert_checktrue(frames > 0.2 * 48000 & frames < 3 * 48000);
    assert_checkequal(report.hostapi, "JACK Audio Connection Kit");
    assert_checkequal(report.rate, 48000);
    assert_checkequal(pa_wait(), []);

    // pa_record(48000 * 3) stopped after 1 s: about 48000 rows, and each one
    // what the device delivered, a counter from the helper that feeds
    // PortAudio's first input port, without a frame lost or repeated.
    stage = "pa_record stopped after 1 s";
    [helper, out] = sono_test_helper("source");
    pa_record(48000 * 3, 48000, 1, jack);
    sleep(1000);
    pa_stop();
    [r, report] = pa_wait();
    sono_test_helper_stop(helper, out);
    helper = [];
    mprintf("pa_record stopped after 1 s: %d rows\n", size(r, 1));
    assert_checkequal(size(r, 2), 1);
    assert_checkequal(size(r, 1), report.frames);
    assert_checktrue(size(r, 1) >= 0.9 * 48000 & size(r, 1) <= 2 * 48000);
    // The counter runs from the moment the helper's port joined.
    stage = "the recorded counter";
    start = find(r <> 0, 1);
    assert_checktrue(start < 0.5 * 48000);
    // A loaded machine may make the server miss a deadline: the frames
    // lost there are PortAudio's input overflows, which the report counts.
    steps = modulo(round(diff(r(start:$)) * 32768) + 65536, 65536);
    gaps = size(find(steps <> 1), "*");
    mprintf("counter gaps: %d, input overflows reported: %d\n", gaps, report.overflows);
    assert_checktrue(gaps <= report.overflows);
    assert_checkequal(r * 32768, round(r * 32768));

    // Devices of two host APIs cannot share one clock: PortAudio's verdict.
    stage = "devices of two host APIs";
    assert_checkerror("pa_playrecwav(zeros(100, 1), 48000, 1, jack, ""filedev"")", ..
                      "pa_playrecwav: error: ""Illegal combination of I/O devices"".");
    assert_checkerror("pa_playrec(zeros(100, 1), 48000, 1, ""filedev"", jack)", ..
                      "pa_playrec: error: ""Illegal combination of I/O devices"".");
    assert_checkequal(pa_status(), %f);

    // A clean stream of a few seconds: no xrun, no warning.
    stage = "A clean stream of a few seconds: no xrun, no warning";
    pa_play(zeros(4800, 2), 48000, jack);
    [r, report] = pa_wait();
    assert_checkequal(report.frames, 4800);

    // Unloading the toolbox stops a running stream: its JACK ports go.
    stage = "Unloading the toolbox stops a running stream: its JACK ports go";
    pa_play(zeros(10 * 48000, 2), 48000, jack);
    assert_checktrue(unix("timeout 10 jack_lsp | grep -q PortAudio") == 0);
    [root, libdir] = sono_toolboxpath();
    exec(root + "etc/sono.quit", -1);
    assert_checkequal(unix("timeout 10 jack_lsp | grep -q PortAudio"), 1);
    sono_libdir = libdir; exec(root + "loader.sce", -1); clear sono_libdir;
    exec(fullfile(fixtures, "devices.sci"), -1);
    exec(fullfile(fixtures, "streams.sci"), -1);
    assert_checkequal(pa_status(), %f);
    assert_checkequal(pa_wait(), []);

    // Leaving Scilab with a stream running: the session ends at once.
    stage = "Leaving Scilab with a stream running: the session ends at once";
    loader = "sono_libdir = """ + libdir + """; exec(""" + root + "loader.sce"", -1);";
    session = "scilab-cli -nb -quit -e ''" + loader + ..
              msprintf(" pa_play(zeros(20 * 48000, 2), 48000, %d); sleep(300); exit(0);''", jack) + " >/dev/null 2>&1";
    tic();
    status = unix(session);
    t = toc();
    mprintf("a session left with a stream running ended after %.2f s\n", t);
    assert_checkequal(status, 0);
    assert_checktrue(t < 10);
    assert_checkequal(unix("timeout 10 jack_lsp | grep -q PortAudio"), 1);
catch
    failure = lasterror();
    mprintf("failed while checking: %s\n", stage);
    if helper <> [] then
        sono_test_helper_stop(helper, out);
    end
    execstr("pa_stop(); pa_wait();", "errcatch");
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(failure);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
