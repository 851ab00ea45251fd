// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A recording to .wav on a JACK server with the dummy backend, whose input
// a helper client feeds with a counter, in a second Scilab that is killed
// with SIGKILL once 4 s of it are on disk: the file opens in sox and holds
// at least 2 s of frames, each the counter's next value. The header is
// brought up to date every second and whenever the writer is idle: its own
// lengths (RIFF and data sizes, read from its bytes, not recovered from the
// file's size as readers do) lag the frames on disk by at most what one
// interval can write. Then a stereo recording in this Scilab: pa_read's copy
// of the latest frames has each channel in its own column.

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
    // Killed once 4 s of stream time are on disk (24-bit mono: 3 bytes a
    // frame), however slowly a loaded machine runs the server's clock.
    for i = 1:1600
        [x, ierr] = fileinfo(f);
        if ierr == 0 & x(1) >= 4 * 48000 * 3 then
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
    // The header's own lengths. Between two updates the writer writes at
    // most what the queue held (2 s) and what came in meanwhile (1 s), in
    // chunks of 4096 frames; a header never updated says 0 frames.
    fd = mopen(f, "rb");
    bytes = mget(1e8, "uc", fd);
    mclose(fd);
    assert_checkequal(ascii(bytes([1:4, 9:12])), "RIFFWAVE");
    at = 13;   // the first chunk, counted from 1
    dataStart = [];
    while at + 7 <= size(bytes, "*")
        id = ascii(bytes(at:at + 3));
        chunk = bytes(at + 4:at + 7) * [1; 256; 65536; 16777216];
        if id == "data" then
            dataStart = at + 8;
            dataSize = chunk;
            break;
        end
        at = at + 8 + chunk + modulo(chunk, 2);
    end
    assert_checkfalse(dataStart == []);
    riffSize = bytes(5:8) * [1; 256; 65536; 16777216];
    onDisk = floor((size(bytes, "*") - dataStart + 1) / 3);
    mprintf("killed: %d frames on disk, %d in the header (RIFF size %d)\n", onDisk, dataSize / 3, riffSize);
    assert_checkequal(modulo(dataSize, 3), 0);
    assert_checkequal(riffSize, dataStart - 9 + dataSize);
    assert_checktrue(dataSize / 3 <= onDisk);
    assert_checktrue(dataSize / 3 >= onDisk - (3 * 48000 + 4096));
    assert_checktrue(dataSize > 0);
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
    breaks = [0; find(~exact)'; size(y, 1)]; // find gives a row
    longest = max(diff(breaks));
    mprintf("killed 4 s into the recording: %d frames in the file, the longest run of the counter %d frames\n", ..
            info.frames, longest);
    assert_checktrue(info.frames >= 2 * 48000);
    assert_checktrue(longest >= 2 * 48000);

    // Stereo, the counter on channel 1 and nothing on channel 2: each
    // column of the latest frames is its own channel's. The look waits for
    // 480 frames all fed by the helper (the counter is 0 once in 65536).
    f2 = TMPDIR + "/stereo.wav";
    pa_recordfile(f2, 48000, 2, jack);
    look = [];
    for i = 1:1200
        look = pa_read(480);
        if size(look, 1) == 480 then
            if nnz(look) >= 479 then
                break;
            end
        end
        sleep(25);
    end
    pa_stop();
    pa_wait();
    assert_checkequal(size(look), [480, 2]);
    assert_checkequal(look(:, 2), zeros(480, 1));
    steps = diff(round(look(:, 1) * 32768));
    assert_checktrue(and(steps == 1 | steps == -65535));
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
