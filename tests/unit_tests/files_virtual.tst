// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Recording into and playing from sound files on the virtual device (no
// clock: streams run far faster than real time, and its input is a known
// raw file): a float WAV recording is bit-exact, a 24-bit FLAC one is the
// input quantised; a played 24-bit FLAC reaches the device sample for
// sample; a long recording keeps memory flat and its file holds every frame
// not counted as dropped; refusals come before anything starts.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
[state, dir] = sono_virtualdevice("on");
have_sox = unix("command -v sox >/dev/null 2>&1") == 0;
if ~have_sox then
    mprintf("sox is missing: the files are checked with sono_audioread only\n");
end

function q = quantised(x, bits)
    step = 2 ^ (bits - 1);
    q = max(-step, min(step - 1, round(x * step))) / step;
endfunction

// What sox reads of a file, as 32-bit floats, frames x channels.
function y = sox_read(file, channels)
    raw = TMPDIR + "/sox_read.f32";
    assert_checkequal(unix(msprintf("sox -V1 ''%s'' -t f32 ''%s''", file, raw)), 0);
    fd = mopen(raw, "rb");
    v = mget(10 ^ 8, "f", fd);
    mclose(fd);
    y = matrix(v, channels, -1)';
endfunction

x = (floor((rand(48000, 2) - 0.5) * 2 ^ 20) + 0.5) / 2 ^ 20; // never exactly a 24-bit step
x(1:10, 1) = [1; -1; 1.5; -1.5; 0; 0.25; -0.25; 2 ^ -23; -2 ^ -23; 1 - 2 ^ -24];
sono_virtualdevice_input(x);

// A float WAV is the input bit for bit.
f = TMPDIR + "/float.wav";
pa_recordfile(f, 48000, 2, "frames", 40000, "bits", "float");
[r, report] = pa_wait();
assert_checkequal(r, []);
assert_checkequal([report.frames, report.dropped], [40000, 0]);
[y, fs, info] = sono_audioread(f);
assert_checkequal([size(y), fs], [40000, 2, 48000]);
assert_checkequal(info.subtype, "32 bit float");
assert_checkequal(y, x(1:40000, :));
if have_sox then
    // sox clips what lies beyond full scale as it converts.
    assert_checkequal(sox_read(f, 2), max(-1, min(1, x(1:40000, :))));
end

// A 24-bit FLAC is the input quantised to 24 bits, clipped.
f = TMPDIR + "/take.flac";
pa_recordfile(f, 48000, 2, "seconds", 0.5);
[r, report] = pa_wait();
y = sono_audioread(f);
assert_checkequal(y, quantised(x(1:24000, :), 24));
if have_sox then
    assert_checkequal(sox_read(f, 2), quantised(x(1:24000, :), 24));
end

// A played 24-bit FLAC reaches the device as its samples, as floats.
p = TMPDIR + "/stimulus.flac";
sono_audiowrite(p, x(1:10000, :), 48000, "bits", 24);
pa_playfile(p);
[r, report] = pa_wait();
assert_checkequal(report.written, 10000);
played = sono_virtualdevice_played(2);
first = find(played(:, 1) <> 0, 1);
assert_checkequal(played(first:first + 9999, :), quantised(x(1:10000, :), 24));
assert_checktrue(and(played(first + 10000:$, :) == 0));

// Played and recorded on one clock: the played file's frames and the tail.
pa_playrecfile(p, TMPDIR + "/response.wav", 2, "tail", 0.1);
[r, report] = pa_wait();
[y, fs, info] = sono_audioread(TMPDIR + "/response.wav");
assert_checkequal(info.frames, 10000 + 4800);
assert_checkequal(y, quantised(x(1:14800, :), 24));

// While it records, pa_read gives a copy of the latest frames written and
// takes none from the file; pa_stop writes what is still queued.
f = TMPDIR + "/open.wav";
pa_recordfile(f, 48000, 1, "bits", 16);
assert_checkerror("pa_wait()", "pa_wait: the stream runs until pa_stop(); call pa_stop() first.");
assert_checkerror("pa_write(1)", "pa_write: the stream was not opened by pa_open().");
for i = 1:50
    look = pa_read(480);
    if size(look, 1) == 480 then
        break;
    end
    sleep(10);
end
assert_checkequal(size(look), [480, 1]);
pa_stop();
[r, report] = pa_wait();
[y, fs, info] = sono_audioread(f);
assert_checkequal(info.frames, report.frames - report.dropped);

// Twenty minutes of stream time: memory stays flat, and the file holds
// every frame not counted as dropped.
function kb = resident_kb()
    kb = strtod(unix_g("awk ''/^VmRSS:/ {print $2}'' /proc/" + string(getpid()) + "/status"));
endfunction
f = TMPDIR + "/long.wav";
before = resident_kb();
pa_recordfile(f, 48000, 1, "seconds", 1200, "bits", 16);
[r, report] = pa_wait();
grown = (resident_kb() - before) / 1024;
info = sono_audioread(f, [1 0]);
[y, fs, info] = sono_audioread(f, [1 1]);
mprintf("20 minutes recorded: %d frames, %d dropped, %d in the file; memory grew %.1f MiB\n", ..
        report.frames, report.dropped, info.frames, grown);
assert_checkequal(report.frames, 1200 * 48000);
assert_checkequal(info.frames, report.frames - report.dropped);
assert_checktrue(grown < 16);
deletefile(f);

// Refusals, before anything starts.
assert_checkerror("pa_recordfile(TMPDIR + ""/nodir/x.wav"")", ..
                  "pa_recordfile: " + TMPDIR + "/nodir/x.wav: System error : No such file or directory.");
assert_checkerror("pa_recordfile(TMPDIR + ""/x.xyz"")", "pa_recordfile: " + TMPDIR + ..
                  "/x.xyz: unknown extension "".xyz""; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus and .mp3.");
assert_checkerror("pa_recordfile(TMPDIR + ""/x.flac"", 48000, 2, ""bits"", 32)", ..
                  "pa_recordfile: " + TMPDIR + "/x.flac: .flac takes 24, 16 or 8 bits, not 32.");
assert_checkfalse(isfile(TMPDIR + "/x.flac"));
assert_checkerror("pa_playfile(TMPDIR + ""/none.wav"")", ..
                  "pa_playfile: " + TMPDIR + "/none.wav: System error : No such file or directory.");
assert_checkerror("pa_recordfile(TMPDIR + ""/x.wav"", 48000, 2, ""frames"", 10, ""seconds"", 1)", ..
                  "pa_recordfile: give the length as ""frames"" or as ""seconds"", not both.");
// A start that PortAudio refuses leaves a file of that name as it was.
keep = TMPDIR + "/keep.wav";
sono_audiowrite(keep, 0.25 * ones(4800, 2), 48000, "bits", 16);
assert_checkerror("pa_recordfile(keep, 48000, 2, 99)", "pa_recordfile: error: ""Invalid device"".");
assert_checkequal(sono_audioread(keep), 0.25 * ones(4800, 2));
assert_checkfalse(isfile(keep + ".partial"));
assert_checkerror("pa_playrecfile(keep, keep)", ..
                  "pa_playrecfile: " + keep + ": it is the played file; record into another.");
// A length given is a frame at least, never "until pa_stop()".
pa_recordfile(TMPDIR + "/tiny.wav", 48000, 2, "seconds", 1e-9);
[r, report] = pa_wait();
assert_checkequal(report.frames, 1);
// A looping play counts its passes.
pa_playfile(keep, "loop", %t);
sleep(100);
pa_stop();
[r, report] = pa_wait();
assert_checktrue(report.passes >= 1);

// A FLAC whose header tells no length (a recording cut short) reads whole:
// its STREAMINFO's sample count (36 bits from the low half of byte 21) zeroed.
cut = TMPDIR + "/cut.flac";
y = (1:5000)' / 8192;
sono_audiowrite(cut, y, 48000, "bits", 16);
fd = mopen(cut, "r+b");
mseek(21, fd);
b = mget(1, "uc", fd);
mseek(21, fd);
mput([b - modulo(b, 16), 0, 0, 0, 0], "uc", fd);
mclose(fd);
[z, fs, info] = sono_audioread(cut);
assert_checkequal([info.frames, size(z, 1)], [5000, 5000]);
assert_checkequal(z, y);
assert_checkequal(sono_audioread(cut, [10 20]), y(10:20));
assert_checkerror("pa_playrecfile(cut, TMPDIR + ""/r.wav"")", "pa_playrecfile: " + cut + ..
                  ": its length is not told (a file cut short?), and the recording''s follows from it.");

[active, frames] = pa_status();
assert_checkfalse(active);
sono_virtualdevice("off");
