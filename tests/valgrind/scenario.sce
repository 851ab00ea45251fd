// Every command of the toolbox once or more, with good and bad inputs, on
// the ALSA file device: the session that tests/valgrind/run.sh watches under
// memcheck. Run after loader.sce. Failures of the commands themselves are
// caught (the point is what memcheck sees), but a good call that fails ends
// the session with an error, so that a broken scenario cannot pass.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// 2000 stereo frames to record from.
dev = sono_test_file_device(sin(0.01 * (1:4000)));

// Queries.
n = pa_getdevicecount();
assert_checktrue(n >= 2);
v = pa_getversion();
t = pa_getversiontext();
i = pa_defaultinputdeviceid();
o = pa_defaultoutputdeviceid();

// Device tables, one and all eight outputs.
names = pa_deviceinfo();
assert_checkequal(size(names, "*"), n);
[names, inmax, outmax, lowin, lowout, highin, highout, rates] = pa_deviceinfo();
assert_checkequal(size(rates, "*"), n);
[names, inmax, outmax, lowin, lowout, highin, highout, rates, apis] = pa_deviceinfo();
assert_checkequal(size(apis, "*"), n);

// Host APIs, devices by name and the format check.
[apinames, types, defin, defout, counts] = pa_hostapiinfo();
assert_checkequal(pa_finddevice("filedev", "output"), 0);
assert_checkequal(pa_finddevice("ALSA: default"), 1);
[ok, why] = pa_isformatsupported("default", 44100, 2, "input");
assert_checkequal(ok, %t);
[ok, why] = pa_isformatsupported(0, 44100, 0);
assert_checkequal(ok, %f);
pa_playwav(0.1 * ones(300, 1), 44100, "filedev");
y = pa_recordwav(100, 44100, 2, "default");
assert_checkequal(size(y), [100 2]);

// Playback: one, two and three channels, rate and device given.
pa_playwav(0.1 * ones(300, 1));
pa_playwav(matrix(0.001 * (1:2000), 1000, 2), 44100);
pa_playwav(rand(257, 3) - 0.5, 8000, o);
assert_checkequal(size(sono_test_played(dev), "*"), (512 + 512) * 3);

// Recording: the default shape, then channels and device given.
y = pa_recordwav(500);
assert_checkequal(size(y), [500 2]);
y = pa_recordwav(1500, 44100, 1, i);
assert_checkequal(size(y), [1500 1]);
y = pa_recordwav(100.7, 8000, 2);
assert_checkequal(size(y), [100 2]);

// The background stream in each state, and play-and-record.
[r, report] = pa_wait();
assert_checkequal(r, []);
pa_play(matrix(0.001 * (1:2000), 1000, 2), 44100, o);
[active, frames] = pa_status();
[r, report] = pa_wait();
assert_checkequal(report.frames, 1000);
pa_record(1500, 44100, 2, i);
sleep(100);
[active, frames] = pa_status();
r = pa_wait();
assert_checkequal(size(r), [1500 2]);
pa_record(48000 * 60, 44100, 1, i);
pa_stop();
[r, report] = pa_wait();
assert_checkequal(size(r, 1), report.frames);
// Ended unread, then released by the next start.
pa_playrec(0.1 * ones(700, 1), 44100, 2, o, i);
for k = 1:600
    if ~pa_status() then
        break;
    end
    sleep(50);
end
pa_record(10, 44100, 1, i);
r = pa_wait();
[r, report] = pa_playrecwav(0.1 * ones(700, 2), 44100, 2, "filedev", "default");
assert_checkequal(size(r), [700 2]);

// A block stream: writes, reads, an interrupted-free end, and its refusals;
// a gap and dropped frames on purpose, so that pa_wait warns of both. The
// file device has no clock: left alone until the first write has played and
// its small input queue is full, the stream plays silence before the next
// write (a gap) and drops what it records meanwhile. The first write fits in
// the queue (2205 frames), so that it is queued whole before it plays, however
// slowly this machine runs Scilab under valgrind: the gap follows it.
pa_open(44100, 2, 2, "buffer", 0.05);
pa_write(0.25 * ones(1500, 2));
r = pa_read(100);
assert_checkequal(size(r), [100, 2]);
r = pa_read();
for k = 1:3000
    [active, frames, report] = pa_status();
    if report.queued == 0 & report.dropped > 0 then
        break;
    end
    sleep(20);
end
sleep(100);
pa_write(0.25 * ones(300, 2));
pa_write([]);
assert_checktrue(execstr("pa_write(ones(4, 3))", "errcatch") <> 0);
[r, report] = pa_wait();
assert_checktrue(report.starved > 0 & report.first_starved >= report.first_written + 1500);
assert_checktrue(report.dropped > 0 & report.first_dropped >= 0);
assert_checktrue(execstr("pa_read()", "errcatch") <> 0);
pa_open(44100, 0, 1);
r = pa_read(10);
pa_stop();
[r, report] = pa_wait();
// Handled streams beside the implicit one: handles, their display, a
// refusal of a collected handle, pa_stop("all").
s = pa_open(44100, 0, 1);
t = pa_record(100, 44100, 1);
pa_open(44100, 0, 1);
listed = pa_streams();
disp(listed);
r = pa_read(s, 10);
[active, frames, report] = pa_status(t);
r = pa_wait(t);
assert_checktrue(execstr("pa_wait(t)", "errcatch") <> 0);
pa_stop("all");
[r, report] = pa_wait(s);
pa_wait();

// Sound files: matrices both ways, then a recording into one and a play of it.
f = TMPDIR + "/valgrind.flac";
sono_audiowrite(f, 0.5 * ones(500, 2), 44100);
[y, fs, info] = sono_audioread(f, [2 100]);
assert_checkequal(size(y), [99, 2]);
assert_checktrue(execstr("sono_audiowrite(TMPDIR + ""/x.xyz"", 1, 44100)", "errcatch") <> 0);
assert_checktrue(execstr("sono_audioread(TMPDIR + ""/none.wav"")", "errcatch") <> 0);
pa_recordfile(TMPDIR + "/valgrind.wav", 44100, 2, "frames", 1000);
[r, report] = pa_wait();
pa_playfile(f);
[r, report] = pa_wait();
pa_recordfile(TMPDIR + "/valgrind_open.wav", 44100, 1);
r = pa_read(10);
pa_stop();
pa_wait();

// Every kind of refusal: argument checks in the gateway, and PortAudio's
// own codes coming back as errors.
bad = [
    "pa_getdevicecount(1)"
    "[a, b] = pa_getversion()"
    "pa_getversiontext(1, 2)"
    "pa_defaultinputdeviceid(1)"
    "[a, b] = pa_defaultoutputdeviceid()"
    "pa_deviceinfo(1)"
    "[a, b, c, d, e, f, g, h, k, l] = pa_deviceinfo()"
    "pa_hostapiinfo(1)"
    "pa_finddevice(1)"
    "pa_finddevice(""nothing"")"
    "pa_finddevice(""e"")"
    "pa_finddevice(""default"", ""sideways"")"
    "pa_playwav([1 2], 8000, ""nothing"")"
    "pa_playwav([1 2], 8000, [""a"" ""b""])"
    "pa_recordwav(10, 8000, 2, ""nothing"")"
    "pa_isformatsupported(""nothing"", 8000, 2)"
    "pa_isformatsupported(0, 8000, 2, ""x"")"
    "pa_isformatsupported(%t, 8000, 2)"
    "pa_playwav(""y"")"
    "pa_playwav(int8([1 2; 3 4]))"
    "pa_playwav([1 2], ""8000"")"
    "pa_playwav([1 2], [8000 16000])"
    "pa_playwav([1 2], 8000, 1 + 2*%i)"
    "pa_playwav()"
    "pa_playwav([1 2], 8000, 0, 1)"
    "r = pa_playwav([1 2])"
    "pa_playwav([])"
    "pa_playwav([1 2], %nan)"
    "pa_playwav([1 2], 8000, %nan)"
    "pa_playwav([1 2], 8000, 99)"
    "pa_playwav(zeros(10, 300), 8000)"
    "pa_recordwav()"
    "pa_recordwav(""x"")"
    "pa_recordwav([1 2])"
    "pa_recordwav(10, 8000, 2, 0, 1)"
    "[a, b] = pa_recordwav(10)"
    "pa_recordwav(0)"
    "pa_recordwav(-5)"
    "pa_recordwav(%nan)"
    "pa_recordwav(10, %nan)"
    "pa_recordwav(10, 8000, 0)"
    "pa_recordwav(10, 8000, 300)"
    "pa_recordwav(10, 8000, 2, 99)"
    "pa_recordwav(2^30, 8000, 4)"
    "pa_play(""y"")"
    "pa_play([])"
    "pa_play([1 2], 8000, 99)"
    "pa_record(0)"
    "pa_record(10, 8000, 0)"
    "pa_record(2^30, 8000, 4)"
    "pa_playrec([1; 2], 8000, ""2"")"
    "pa_playrecwav([1; 2], 8000, 2, 0, 99)"
    "[a, b, c] = pa_playrecwav([1; 2])"
    "pa_wait(1)"
    "pa_status(1)"
    "pa_stop(1)"
];
for k = 1:size(bad, "*")
    assert_checktrue(execstr(bad(k), "errcatch") <> 0);
end

// Without devices: the queries and both engines fail cleanly.
sono_test_no_devices();
assert_checkequal(pa_getdevicecount(), 0);
names = pa_deviceinfo();
[names, inmax, outmax, lowin, lowout, highin, highout, rates] = pa_deviceinfo();
assert_checktrue(execstr("pa_playwav([1 2])", "errcatch") <> 0);
assert_checktrue(execstr("pa_recordwav(10)", "errcatch") <> 0);

sono_test_release(dev);
mprintf("sono valgrind scenario: complete\n");
