// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The first mistakes a new user makes, each with the hint it prints: the
// original commands (pa_playwav, pa_recordwav) keep their error and print the
// hint on a WARNING line just before it; the newer commands say it in their
// error. Run with no devices at all (tests/alsa/no_devices.conf) and on the
// toolbox's virtual device; the rates a device takes are in hints_jack.tst.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
warning("on");

// What `call` printed (its WARNING lines) and its error ("" for none).
// The call runs inside this function, so its own names are unlike any the
// calls use.
function [warned, failure] = sono_test_said(sono_test_call)
    sono_test_log = TMPDIR + "/hints_said.txt";
    deletefile(sono_test_log);
    sono_test_diary = diary(sono_test_log, "new");
    sono_test_status = execstr(sono_test_call, "errcatch");
    diary(sono_test_diary, "close");
    printed = mgetl(sono_test_log);
    warned = printed(part(printed, 1:8) == "WARNING:");
    if warned == [] then
        warned = "";
    end
    failure = "";
    if sono_test_status <> 0 then
        failure = strcat(lasterror(), " ");
    end
endfunction

// Each row: the call, the warning it prints ("" for none), its error ("" for
// none). Every call is checked, then Scilab goes on.
function sono_test_check_table(cases)
    for i = 1:size(cases, 1)
        [warned, failure] = sono_test_said(cases(i, 1));
        if warned <> cases(i, 2) | failure <> cases(i, 3) then
            mprintf("call:     %s\nwarned:   %s\nexpected: %s\nfailed:   %s\nexpected: %s\n", ..
                    cases(i, 1), strcat(warned, " | "), cases(i, 2), failure, cases(i, 3));
        end
        assert_checkequal(warned, cases(i, 2));
        assert_checkequal(failure, cases(i, 3));
    end
endfunction

// --- No device at all ----------------------------------------------------------
sono_test_no_devices();
y = 0.1 * ones(480, 2);
none = "PortAudio sees no device at all on this machine; sono_virtualdevice(""on"") gives one to try the toolbox with";
sono_test_check_table([
    "pa_playwav(y)",        "WARNING: pa_playwav: " + none + ".",   "pa_playwav: error: ""Invalid device""."
    "pa_recordwav(480)",    "WARNING: pa_recordwav: " + none + ".", "pa_recordwav: error: ""Invalid device""."
    "pa_play(y, 48000)",    "",                                     "pa_play: error: ""Invalid device"": " + none + "."
    "pa_record(480, 48000)", "",                                    "pa_record: error: ""Invalid device"": " + none + "."
    "pa_open(48000)",       "",                                     "pa_open: error: ""Invalid device"": " + none + "."
    ]);

// --- On the virtual device ------------------------------------------------------
sono_virtualdevice("on");
[names, rates, maxin, maxout] = pa_deviceinfo();
id = pa_defaultinputdeviceid();
k = id + 1;
fs = rates(k);
assert_checkequal(typeof(maxin), "int32");
ints = "of an integer type, where %s takes doubles: give double(...) of it";
sono_test_check_table([
    // The toolbox's own numbers: int32 channel counts.
    "r = pa_recordwav(4800, rates(k), maxin(k), id)", ..
        "WARNING: pa_recordwav: input argument #3 is int32(" + string(maxin(k)) + "), " + msprintf(ints, "pa_recordwav") + ..
        " (pa_deviceinfo gives channel counts as int32: double(maxin(k))).", ..
        "pa_recordwav: Wrong type for input argument #3: A scalar expected."
    "pa_playwav(y, fs, int32(id))", ..
        "WARNING: pa_playwav: input argument #3 is int32(" + string(id) + "), " + msprintf(ints, "pa_playwav") + ..
        " (pa_deviceinfo gives channel counts as int32: double(maxin(k))).", ..
        "pa_playwav: Wrong type for input argument #3: A matrix expected."
    "pa_playwav(y, fs, id, ""outchannels"", int32([2 1]))", ..
        "WARNING: pa_playwav: the value of option ""outchannels"" is an int32 matrix, " + msprintf(ints, "pa_playwav") + ".", ..
        "pa_playwav: option ""outchannels"": a vector of distinct device channels (whole numbers from 1) expected; the options are ""outchannels"", ""latency"" and ""blocksize""."
    // The newer commands take them.
    "pa_open(rates(k), maxout(k), int16(2)); pa_stop(); pa_wait();", "", ""
    "pa_record(uint16(480), rates(k), int8(2), int64(id)); r = pa_wait(); assert_checkequal(size(r), [480 2]);", "", ""
    "[ok, why] = pa_isformatsupported(int32(id), rates(k), int32(2), ""input"", ""inchannels"", uint8([3 1])); assert_checktrue(ok);", "", ""
    "sono_audiowrite(TMPDIR + ""/i.wav"", y, int32(fs)); r = sono_audioread(TMPDIR + ""/i.wav"", int32([1 10]));", "", ""
    // Seconds for frames, and the arguments swapped.
    "r = pa_recordwav(0.5, 48000, 2, id)", ..
        "WARNING: pa_recordwav: 0.5 frames asked for: the first argument counts frames, not seconds (0.5 s at 48000 Hz is 24000 frames: pa_recordwav(24000, 48000, ...)).", ..
        "pa_recordwav: error: ""Bad buffer pointer""."
    "r = pa_recordwav(48000, 2, 48000, id)", ..
        "WARNING: pa_recordwav: 48000 frames of 48000 channels asked for, 18.4 GB as doubles, where input device " + string(id) + " (""" + names(k) + """) has " + string(maxin(k)) + " input channels: the arguments are pa_recordwav(frames, rate, channels, device).", ..
        "pa_recordwav: error: ""Insufficient memory""."
    "pa_record(0.5, 48000, 2, id)", "", ..
        "pa_record: error: ""Bad buffer pointer"": 0.5 frames asked for: the first argument counts frames, not seconds (0.5 s at 48000 Hz is 24000 frames: pa_record(24000, 48000, ...))."
    // A misspelt option.
    "pa_playwav(y, fs, id, ""outchannel"", 2)", ..
        "WARNING: pa_playwav: ""outchannel"" (input argument #4) is not an option name: did you mean ""outchannels""? The options are ""outchannels"", ""latency"" and ""blocksize"".", ..
        "pa_playwav: Wrong number of input argument(s): 1 to 3 expected."
    "r = pa_recordwav(480, fs, 2, id, ""inchanels"", [1 2])", ..
        "WARNING: pa_recordwav: ""inchanels"" (input argument #5) is not an option name: did you mean ""inchannels""? The options are ""inchannels"", ""latency"" and ""blocksize"".", ..
        "pa_recordwav: Wrong number of input argument(s): 1 to 4 expected."
    "pa_play(y, fs, id, ""lop"", %t)", "", ..
        "pa_play: unknown option ""lop"": did you mean ""loop""? The options are ""outchannels"", ""latency"", ""blocksize"" and ""loop""."
    ]);

// A matrix with more columns than rows, played or written: the transpose
// hint, whether or not the device takes that many channels.
wide = 0.1 * ones(2, 8);
played = ": the matrix has 2 rows and 8 columns, played as 8 channels: rows are frames and columns channels; for 8 frames of 2 channels, play its transpose y''.";
sono_test_check_table([
    "pa_playwav(wide, fs, id)",                        "WARNING: pa_playwav" + played,    ""
    "pa_playwav(0.1 * ones(1, 200), fs, id)",          "WARNING: pa_playwav: the matrix has 1 row and 200 columns, played as 200 channels: rows are frames and columns channels; for 200 frames of one channel, play its transpose y''.", ..
                                                       "pa_playwav: error: ""Invalid number of channels""."
    "pa_play(wide, fs, id); pa_wait();",               "WARNING: pa_play" + played,       ""
    "pa_playrec(wide, fs, 1, id, id); pa_wait();",     "WARNING: pa_playrec" + played,    ""
    "r = pa_playrecwav(wide, fs, 1, id, id);",         "WARNING: pa_playrecwav" + played, ""
    "sono_audiowrite(TMPDIR + ""/w.wav"", wide, fs)",  "WARNING: sono_audiowrite: the matrix has 2 rows and 8 columns, written as 8 channels: rows are frames and columns channels; for 8 frames of 2 channels, write its transpose y''.", ""
    // A block as wide as the stream is taken as it is, however short.
    "pa_open(fs, 2, 0, id); pa_write([0.1, 0.2]); pa_stop(); pa_wait();", "", ""
    "pa_open(fs, 2, 0, id); pa_write(wide)", "", ..
        "pa_write: the matrix has 8 columns, but the stream plays 2 channels: rows are frames and columns channels; for 8 frames of 2 channels, write its transpose y''."
    "pa_stop(); pa_wait();", "", ""
    ]);

// Samples beyond full scale in a file: clipped, and said once with their
// number; a float file keeps them and says nothing.
f = TMPDIR + "/clipped.wav";
sono_test_check_table([
    "sono_audiowrite(f, [0.5; 1.5; -2; 0.25; 1], fs)", ..
        "WARNING: sono_audiowrite: 2 samples beyond -1..1 clipped to full scale in """ + f + """; scale the matrix into -1..1 (y / max(abs(y))), or write ""bits"", ""float"" to keep the values as they are.", ""
    "sono_audiowrite(f, [0.5; 1.5; -2; 0.25; 1], fs, ""bits"", ""float"")", "", ""
    "sono_audiowrite(f, [0.5; 1; -1; 0.25], fs)", "", ""
    ]);
r = sono_audioread(f);
// (Full scale is one step short of 1 in 24 bits.)
assert_checkequal(r, [0.5; 1 - 2^-23; -1; 0.25]);

// A read beyond memory names the file: an 8-bit WAV whose data chunk holds
// 2^32 - 256 frames, a sparse file of 4 GB (its holes read as silence).
big = TMPDIR + "/big.wav";
fd = mopen(big, "wb");
mput(ascii("RIFF"), "uc", fd); mput(hex2dec("FFFFFF00") + 36, "ui", fd); mput(ascii("WAVEfmt "), "uc", fd);
mput(16, "ui", fd); mput([1 1], "us", fd); mput([8000 8000], "ui", fd); mput([1 8], "us", fd);
mput(ascii("data"), "uc", fd); mput(hex2dec("FFFFFF00"), "ui", fd);
mclose(fd);
assert_checkequal(unix("truncate -s 4294967084 " + big), 0);
sono_test_check_table([
    "r = sono_audioread(big)", "", ..
        "sono_audioread: error: ""Insufficient memory"": """ + big + """: 4294967040 frames of 1 channel asked for, 34.4 GB as doubles; read it in parts with sono_audioread(file, [first, last])."
    "r = sono_audioread(big, [1 4]); assert_checkequal(r, zeros(4, 1) - 1);", "", ""
    ]);
deletefile(big);

// Under warning("off") the original commands' errors come alone.
warning("off");
sono_test_check_table([
    "pa_playwav(y, fs, id, ""outchannel"", 2)", "", "pa_playwav: Wrong number of input argument(s): 1 to 3 expected."
    "pa_playwav(wide, fs, id)", "", ""
    ]);
warning("on");
sono_virtualdevice("off");
