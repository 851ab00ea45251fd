// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A recording to .wav on a JACK server with the dummy backend, whose input
// a helper client feeds with a counter, in a second Scilab that is killed
// with SIGKILL once 3 s of it are on disk: the file opens in sox and holds
// at least 2 s of frames, each the counter's next value. The header is
// brought up to date every second, so only the last second's frames may be
// missing.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "scilab-cli", "sono_jack_helper"]) then return; end

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "filjck", 256);
helper = [];
child = [];
try
    jack = sono_test_jack_index();
    [helper, out] = sono_test_helper("source");
    f = TMPDIR + "/killed.wav";
    pidfile = TMPDIR + "/recording_scilab.pid";
    loader = "exec(""" + sono_toolboxpath() + "loader.sce"", -1);";
    bin = getenv("SONO_TEST_BIN", "");
    if bin <> "" then
        loader = "sono_libdir = """ + bin + "/../lib""; " + loader;
    end
    script = TMPDIR + "/recording.sce";
    mputl([loader; msprintf("pa_recordfile(""%s"", 48000, 1, %d, ""bits"", 24);", f, jack); ..
           msprintf("mputl(string(getpid()), ""%s"");", pidfile); "sleep(120000);"], script);
    unix(msprintf("scilab-cli -nb -quit -f ''%s'' >''%s.log'' 2>&1 </dev/null &", script, script));
    for i = 1:1200
        if isfile(pidfile) then
            child = strtod(mgetl(pidfile));
            if size(child, "*") == 1 & ~isnan(child) then
                break;
            end
            child = [];
        end
        sleep(50);
    end
    if child == [] then
        error("sono tests: the recording Scilab did not start: " + strcat(mgetl(script + ".log"), " | "));
    end
    // Killed once 3 s of stream time are on disk (24-bit mono: 3 bytes a
    // frame), however slowly a loaded machine runs the server's clock.
    for i = 1:1200
        [x, ierr] = fileinfo(f);
        if ierr == 0 & x(1) >= 3 * 48000 * 3 then
            break;
        end
        sleep(50);
    end
    unix(msprintf("kill -KILL %d", child));
    for i = 1:200
        if unix(msprintf("kill -0 %d 2>/dev/null", child)) <> 0 then
            break;
        end
        sleep(25);
    end
    child = [];
    if unix("command -v soxi >/dev/null 2>&1") == 0 then
        assert_checkequal(unix(msprintf("soxi ''%s'' >/dev/null 2>&1", f)), 0);
    else
        mprintf("soxi is missing: the file is read with sono_audioread only\n");
    end
    [y, fs, info] = sono_audioread(f);
    assert_checkequal([fs, info.channels], [48000, 1]);
    // The counter steps by 1/32768 and wraps from 32767/32768 to -1.
    steps = diff(round(y * 32768));
    exact = steps == 1 | steps == -65535;
    breaks = [0; find(~exact); size(y, 1)];
    longest = max(diff(breaks));
    mprintf("killed 3 s into the recording: %d frames in the file, the longest run of the counter %d frames\n", ..
            info.frames, longest);
    assert_checktrue(info.frames >= 2 * 48000);
    assert_checktrue(longest >= 2 * 48000);
catch
    failure = lasterror();
    if child <> [] then
        unix(msprintf("kill -KILL %d 2>/dev/null", child));
    end
    if helper <> [] then
        sono_test_helper_stop(helper, out);
    end
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(failure);
end
sono_test_helper_stop(helper, out);
sono_test_stop_jack(pid);
sono_test_release(dir);
