// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Bad values and files on the newer commands, on the virtual device, each a
// table of cases, Scilab alive after each: rates and widths the device
// refuses (asked before any queue is sized, in a Scilab under a memory limit
// of its own), a recording whose working name is the played file, a played
// FIFO, file names up to 255 characters and a path of 4000 and more, values
// beyond a bound, and an assignment of a command that returns nothing.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
[state, dir] = sono_virtualdevice("on");
fs = 8000;
d = TMPDIR + "/bounds";
mkdir(d);
y = 0.25 * sin(2 * %pi * 440 * (0:fs - 1)' / fs);

// Scilab is alive after a case: nothing runs, and the device still records.
function sono_test_alive(label)
    [active, frames] = pa_status();
    if active then
        error(label + ": a stream runs after the refusal");
    end
    r = pa_recordwav(100, 8000, 1);
    if or(size(r) <> [100, 1]) then
        error(label + ": the device does not record after the refusal");
    end
endfunction

// --- Rates and widths the device refuses: told before memory is taken --------
// In a second Scilab limited to 4 GB of address space: a queue sized by the
// rate asked for (16 GB for two sides at 1e9 Hz) would end in "Insufficient
// memory" there, or in the kernel's kill of a Scilab without a limit.
fast = d + "/fast.wav";
sono_audiowrite(fast, zeros(10, 1), 1e9);
cases = [
    "pa_open(1e9)",                     "pa_open: error: ""Invalid sample rate"": 1000000000 Hz is refused by output device";
    "pa_open(8000, 100000)",            "pa_open: error: ""Invalid number of channels"".";
    "pa_open(8000, 2, 100000)",         "pa_open: error: ""Invalid number of channels"".";
    "pa_recordfile(d + ""/r.wav"", 1e9)", "pa_recordfile: error: ""Invalid sample rate"": 1000000000 Hz is refused by input device";
    "pa_playfile(fast)",                "pa_playfile: " + fast + ": the device refuses the file''s rate of 1000000000 Hz.";
    "pa_playrecfile(fast, d + ""/r.wav"")", "pa_playrecfile: " + fast + ": the device refuses the file''s rate of 1000000000 Hz."
];
script = d + "/limited.sce";
loader = "exec(""" + sono_toolboxpath() + "loader.sce"", -1);";
bin = getenv("SONO_TEST_BIN", "");
if bin <> "" then
    loader = "sono_libdir = """ + bin + "/../lib""; " + loader;
end
lines = [loader; "sono_virtualdevice(""on""); d = """ + d + """; fast = """ + fast + """;"];
for k = 1:size(cases, 1)
    lines = [lines; "if execstr(""" + strsubst(cases(k, 1), """", """""") + """, ""errcatch"") <> 0 then " + ..
             "mprintf(""case %d: %s\n"", " + string(k) + ", lasterror()); end"; ..
             "[a, f] = pa_status(); r = pa_recordwav(100, 8000, 1); mprintf(""alive %d: %s %d\n"", " + ..
             string(k) + ", string(a), size(r, 1));"];
end
mputl(lines, script);
out = unix_g(msprintf("bash -c ''ulimit -v 4000000; ALSA_CONFIG_PATH=%s scilab-cli -nb -quit -f %s 2>&1''", ..
                      getenv("ALSA_CONFIG_PATH"), script));
for k = 1:size(cases, 1)
    // A refused rate's hint goes on to name the rates the device takes, which
    // the memory limit of that Scilab narrows: the message is checked up to there.
    told = out(grep(out, msprintf("case %d: ", k)));
    expected = msprintf("case %d: ", k) + cases(k, 2);
    assert_checkequal(part(told, 1:length(expected)), expected);
    assert_checkequal(out(grep(out, msprintf("alive %d: ", k))), msprintf("alive %d: F 100", k));
end

// --- The recording's working name is never the played file ----------------------
played = d + "/take.wav.partial";
sono_audiowrite(d + "/stimulus.wav", y, fs);
copyfile(d + "/stimulus.wav", played);
assert_checkerror("pa_playrecfile(played, d + ""/take.wav"", 1, 0, 0)", ..
                  "pa_playrecfile: " + d + "/take.wav: the recording is made under the name " + played + ..
                  " until it runs, which is the played file; record into another.");
[back, rate] = sono_audioread(played);
assert_checkequal(size(back), [fs, 1]);
assert_checkfalse(isfile(d + "/take.wav"));
sono_test_alive("working name");
// Through another spelling of the same folder as well.
mkdir(d + "/sub");
assert_checkerror("pa_playrecfile(played, d + ""/sub/../take.wav"", 1, 0, 0)", ..
                  "pa_playrecfile: " + d + "/sub/../take.wav: the recording is made under the name " + ..
                  d + "/sub/../take.wav.partial until it runs, which is the played file; record into another.");
assert_checktrue(isfile(played));
// Recorded under another name beside it: runs, and the played file stays.
pa_playrecfile(played, d + "/other.wav", 1, 0, 0);
[r, report] = pa_wait();
assert_checkequal(sono_audioread(played), back);
assert_checktrue(isfile(d + "/other.wav"));

// --- A played FIFO is opened once ----------------------------------------------
if unix("command -v mkfifo >/dev/null") == 0 then
    source = d + "/source.wav";
    sono_audiowrite(source, [y, -y], fs, "bits", "float");
    fifo = d + "/played.fifo";
    unix("mkfifo ''" + fifo + "''");
    for command = ["pa_playfile(fifo, 0)", "pa_playrecfile(fifo, d + ""/fromfifo.wav"", 2, 0, 0)"]
        unix("cat ''" + source + "'' > ''" + fifo + "'' &");
        execstr(command);
        [r, report] = pa_wait();
        assert_checkequal(report.written, fs);
        sono_test_alive(command);
    end
    [rec, rate, info] = sono_audioread(d + "/fromfifo.wav");
    assert_checkequal(info.frames, fs);
end

// --- File names up to 255 characters, and a path of 4000 and more -------------
for n = [200, 246, 247, 251, 255]
    name = d + "/" + strcat(repmat("n", 1, n - 4)) + ".wav";
    pa_recordfile(name, fs, 1, 0, "frames", 100);
    [r, report] = pa_wait();
    [back, rate, info] = sono_audioread(name);
    assert_checkequal(info.frames, 100);
    deletefile(name);
    // No working file is left behind, whatever its name was.
    assert_checkequal(listfiles(d + "/*.partial"), d + "/take.wav.partial");
    assert_checkequal(listfiles(d + "/.sono-*"), []);
end
assert_checkerror("pa_recordfile(d + ""/"" + strcat(repmat(""n"", 1, 256)) + "".wav"", fs, 1, 0)", ..
                  "pa_recordfile: " + d + "/" + strcat(repmat("n", 1, 256)) + ".wav: File name too long.");
deep = d;
while length(deep) < 4000
    deep = deep + "/" + strcat(repmat("p", 1, 200));
end
for command = ["pa_playfile(deep + ""/missing.wav"")", "pa_recordfile(deep + ""/missing.wav"", fs, 1, 0)"]
    assert_checktrue(execstr(command, "errcatch") <> 0);
    message = lasterror();
    assert_checktrue(length(message) < 4000);
    assert_checktrue(strindex(message, " ... ") <> []);
    // The reason, libsndfile's or the system's, ends the message.
    assert_checkequal(grep(message, "/: (Error : Supplied filename too long|System error : No such file or directory|No such file or directory)\.$/", "r"), 1);
    sono_test_alive(command);
end

// --- Values beyond a bound are told by the bound --------------------------------
f = d + "/x.wav";
names = """inchannels"", ""latency"", ""blocksize"", ""buffer"", ""bits"", ""frames"" and ""seconds""";
cases = [
    "pa_read(2^31)", "pa_read: error: ""Insufficient memory"".";
    "pa_read(1e300)", "pa_read: error: ""Insufficient memory"".";
    "pa_recordfile(f, fs, 1, 0, ""frames"", 1e16)", ..
        "pa_recordfile: option ""frames"": 1e+16 frames are more than a recording counts; at most 9e+15.";
    "pa_recordfile(f, fs, 1, 0, ""seconds"", 1e10)", ..
        "pa_recordfile: option ""seconds"": 1e+10 seconds are more than a recording counts; at most 1e+09.";
    "pa_playrecfile(played, f, 1, 0, 0, ""tail"", 1e10)", ..
        "pa_playrecfile: option ""tail"": 1e+10 seconds are more than a recording counts; at most 1e+09.";
    "pa_play(y, fs, 0, ""blocksize"", 1e9)", ..
        "pa_play: option ""blocksize"": 1000000000 frames are more than a device opens; at most 10 s, 80000 frames at 8000 Hz.";
    "pa_open(fs, 1, 1, 0, 0, ""blocksize"", 80001)", ..
        "pa_open: option ""blocksize"": 80001 frames are more than a device opens; at most 10 s, 80000 frames at 8000 Hz.";
    "pa_playfile(played, 0, ""blocksize"", 1e12)", ..
        "pa_playfile: option ""blocksize"": 1000000000000 frames are more than a device opens; at most 10 s, 80000 frames at 8000 Hz.";
    "pa_playwav(y, fs, 0, ""blocksize"", 1e9)", ..
        "pa_playwav: option ""blocksize"": 1000000000 frames are more than a device opens; at most 10 s, 80000 frames at 8000 Hz.";
    "r = pa_recordwav(10, fs, 1, 0, ""blocksize"", 1e9)", ..
        "pa_recordwav: option ""blocksize"": 1000000000 frames are more than a device opens; at most 10 s, 80000 frames at 8000 Hz.";
    "pa_play(y, fs, 0, ""latency"", 1e5)", ..
        "pa_play: option ""latency"": 100000 seconds are more than a device opens; at most 10.";
    "pa_record(10, fs, 1, 0, ""latency"", 1e300)", ..
        "pa_record: option ""latency"": 1e+300 seconds are more than a device opens; at most 10.";
    "pa_playrec(y, fs, 1, 0, 0, ""latency"", 10.5)", ..
        "pa_playrec: option ""latency"": 10.5 seconds are more than a device opens; at most 10."
];
for k = 1:size(cases, 1)
    assert_checkerror(cases(k, 1), cases(k, 2));
    sono_test_alive(cases(k, 1));
end
// The bounds themselves are taken.
pa_play(y, fs, 0, "blocksize", 80000, "latency", 10);
pa_wait();
pa_read_ok = execstr("pa_read(2^31 - 1)", "errcatch");
assert_checkequal(lasterror(), "pa_read: no stream is open; pa_open() opens one.");

// --- An assignment of a command that returns nothing runs nothing ---------------
pa_playwav(y, fs, 0);
before = sono_virtualdevice_played(1, fs);
cases = [
    "o = pa_playwav(2 * y, fs, 0)";
    "o = sono_audiowrite(f, y, fs)";
    "o = pa_stop()"
];
for k = 1:size(cases, 1)
    name = part(cases(k), 5:strindex(cases(k), "(")(1) - 1);
    assert_checkerror(cases(k), name + ": Wrong number of output argument(s): 0 expected.");
    assert_checkfalse(isfile(f));
    sono_test_alive(cases(k));
end
assert_checkequal(sono_virtualdevice_played(1, fs), before); // pa_playwav played nothing
// An assigned start command starts a handled stream and returns its handle.
starts = [
    "o = pa_play(y, fs, 0)";
    "o = pa_record(100, fs, 1, 0)";
    "o = pa_playrec(y, fs, 1, 0, 0)";
    "o = pa_open(fs, 1, 1, 0, 0)";
    "o = pa_recordfile(f, fs, 1, 0)";
    "o = pa_playfile(played, 0)";
    "o = pa_playrecfile(played, f, 1, 0, 0)"
];
for k = 1:size(starts, 1)
    execstr(starts(k));
    assert_checkequal(typeof(o), "sonostream");
    assert_checkequal(size(pa_streams(), "*"), 1);
    assert_checkfalse(pa_status());   // the implicit stream is not it
    pa_stop(o);
    pa_wait(o);
    deletefile(f);
    sono_test_alive(starts(k));
end
// pa_write queues nothing, and the stream runs on.
pa_open(fs, 1, 0, 0);
assert_checkerror("o = pa_write(y)", "pa_write: Wrong number of output argument(s): 0 expected.");
[active, frames, live] = pa_status();
assert_checktrue(active);
assert_checkequal(live.written, 0);
assert_checkerror("o = pa_stop()", "pa_stop: Wrong number of output argument(s): 0 expected.");
assert_checktrue(pa_status());
pa_stop();
pa_wait();
// Two outputs are the host's own count check, as always.
assert_checkerror("[a, b] = pa_play(y, fs, 0)", "pa_play: Wrong number of output argument(s): 0 to 1 expected.", 78);
sono_test_alive("two outputs");
sono_virtualdevice("off");
