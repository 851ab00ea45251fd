// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// sono_audiowrite and sono_audioread: sound files through libsndfile, as
// frames x channels matrices. Integer samples of b bits come back as
// round(x * 2^(b-1)) / 2^(b-1), clipped to the type's range; float files
// come back exactly; the compressed formats keep the size and the rate. And
// every refusal, naming the command and the file. Files go to TMPDIR.

dir = TMPDIR + "/sound_files/";
mkdir(dir);

// What a file of b-bit integers holds for x, on the toolbox's scale.
function y = sono_test_quantised(x, bits)
    step = 2^(bits - 1);
    q = round(x * step);
    q(isnan(x)) = 0;
    y = max(min(q, step - 1), -step) / step;
endfunction

// The nearest 32-bit float of each double, as C's own conversion gives it.
function f = sono_test_floats(x)
    path = tempname();
    fd = mopen(path, "wb");
    mput(x(:)', "f", fd);
    mclose(fd);
    fd = mopen(path, "rb");
    f = matrix(mget(size(x, "*"), "f", fd), size(x));
    mclose(fd);
    deletefile(path);
endfunction

// Frames x channels of known samples, none of them halfway between two
// steps of any type: a sweep up to 1.4 times full scale (clipped in the
// integer types), full scale and its neighbours, and silence.
function x = sono_test_samples(frames, channels)
    [k, j] = ndgrid(1:frames, 1:channels);
    x = 1.4 * sin(0.0173 * k .* (1 + 0.1 * j) + 0.7 * j);
    x(1, :) = 1;
    x(2, :) = -1;
    x(3, :) = 0;
    x(4, :) = 1.0001;
    x(5, :) = -1.0001;
    x(6, :) = 0.99999;
    x(7, :) = -3;
    x(8, :) = 2^-20;
endfunction

// The first bytes of a file, as numbers.
function head = sono_test_head(path, count)
    fd = mopen(path, "rb");
    head = mget(count, "uc", fd);
    mclose(fd);
endfunction

containers = ["wav", "WAV (Microsoft)"; "w64", "W64 (SoundFoundry WAVE 64)"; ..
              "aiff", "AIFF (Apple/SGI)"; "caf", "CAF (Apple Core Audio File)"; ..
              "flac", "FLAC (Free Lossless Audio Codec)"];
subtypes = ["8", "Signed 8 bit PCM"; "16", "Signed 16 bit PCM"; "24", "Signed 24 bit PCM"; ..
            "32", "Signed 32 bit PCM"; "float", "32 bit float"];
// Each container with the bits it takes, 1 to 8 channels.
cases = list(list("wav", [16 24 32]), list("wav", "float"), list("w64", [16 24 32]), list("w64", "float"), ..
             list("aiff", [16 24 32]), list("aiff", "float"), list("caf", [16 24 32]), list("caf", "float"), ..
             list("flac", [8 16 24]));
frames = 300;
for c = 1:size(cases)
    ext = cases(c)(1);
    depths = cases(c)(2);
    container_name = containers(containers(:, 1) == ext, 2);
    for d = 1:size(depths, "*")
        bits = depths(d);
        for channels = 1:8
            x = sono_test_samples(frames, channels);
            path = dir + "round_trip." + ext;
            sono_audiowrite(path, x, 44100, "bits", bits);
            [y, fs, info] = sono_audioread(path);
            if bits == "float" then
                // Exact for what a 32-bit float holds, beyond full scale too.
                assert_checkequal(y, sono_test_floats(x));
                f = sono_test_floats(x);
                sono_audiowrite(path, f, 44100, "bits", "float");
                assert_checkequal(sono_audioread(path), f);
                expected = struct("format", container_name, "subtype", "32 bit float", "bits", 32);
            else
                assert_checkequal(y, sono_test_quantised(x, bits));
                expected = struct("format", container_name, "subtype", subtypes(subtypes(:, 1) == string(bits), 2), ..
                                  "bits", bits);
            end
            assert_checkequal(fs, 44100);
            assert_checkequal(fieldnames(info), ["format"; "subtype"; "bits"; "frames"; "channels"; "rate"]);
            assert_checkequal(info.format, expected.format);
            assert_checkequal(info.subtype, expected.subtype);
            assert_checkequal(info.bits, expected.bits);
            assert_checkequal([info.frames, info.channels, info.rate], [frames, channels, 44100]);
        end
    end
end

// The quantised values themselves: x * 2^(b-1) rounded, the clipped ends.
sono_audiowrite(dir + "steps.wav", [0.3; 1; -1; 2; -2; 1 - 2^-17; 0.25 + 0.3 / 2^15], 8000, "bits", 16);
assert_checkequal(sono_audioread(dir + "steps.wav") * 2^15, [9830; 32767; -32768; 32767; -32768; 32767; 8192]);
// %nan is written as 0, the infinities as the type's ends; a float file
// keeps them.
sono_audiowrite(dir + "special.flac", [%nan, %inf, -%inf, 0.5], 44100, "bits", 16);
assert_checkequal(sono_audioread(dir + "special.flac") * 2^15, [0, 32767, -32768, 16384]);
sono_audiowrite(dir + "special.wav", [%nan, %inf, -%inf, 0.5], 44100, "bits", "float");
s = sono_audioread(dir + "special.wav");
assert_checktrue(isnan(s(1)));
assert_checkequal(s(2:4), [%inf, -%inf, 0.5]);

// 24 bits by default, in .wav and .flac alike; a .wav begins as a plain
// RIFF WAVE file (RF64 only past 4 GB).
x = sono_test_samples(100, 2);
for ext = ["wav", "flac"]
    sono_audiowrite(dir + "default." + ext, x, 48000);
    [y, fs, info] = sono_audioread(dir + "default." + ext);
    assert_checkequal(y, sono_test_quantised(x, 24));
    assert_checkequal([info.bits, fs], [24, 48000]);
    assert_checkequal(info.subtype, "Signed 24 bit PCM");
end
head = sono_test_head(dir + "default.wav", 12);
assert_checkequal(head([1:4, 9:12]), ascii("RIFFWAVE"));

// The extension in any case; the rate truncated toward zero; a file of the
// same name replaced; "bits" and "float" in any case.
sono_audiowrite(dir + "UPPER.WAV", x, 44100.9, "BITS", "Float");
[y, fs, info] = sono_audioread(dir + "UPPER.WAV");
assert_checkequal([fs, info.rate, info.bits], [44100, 44100, 32]);
sono_audiowrite(dir + "UPPER.WAV", [0.25, -0.25], 8000, "bits", 16);
[y, fs] = sono_audioread(dir + "UPPER.WAV");
assert_checkequal(y, [0.25, -0.25]);
assert_checkequal(fs, 8000);

// No frames: a file of one channel, read back as [].
for ext = ["wav", "w64", "aiff", "caf"]
    for empty = list([], zeros(0, 3), zeros(5, 0))
        sono_audiowrite(dir + "empty." + ext, empty, 44100);
        [y, fs, info] = sono_audioread(dir + "empty." + ext);
        assert_checkequal(y, []);
        assert_checkequal([fs, info.frames, info.channels], [44100, 0, 1]);
    end
end
// The encoders of these leave a file of no frames that no reader opens.
for ext = ["flac", "ogg", "opus", "mp3"]
    file = dir + "empty." + ext;
    assert_checkerror("sono_audiowrite(file, [], 48000)", ..
                      "sono_audiowrite: " + file + ": ." + ext + " cannot hold a sound of no frames.");
end
sono_audiowrite(dir + "empty16.wav", [], 22050, "bits", 16);
[y, fs, info] = sono_audioread(dir + "empty16.wav");
assert_checkequal(y, []);
assert_checkequal([info.bits, info.frames, info.channels, info.rate], [16, 0, 1, 22050]);

// The range form: frames first to last, counted from 1, across the reading
// chunks of 4096 frames, in a WAV file and a FLAC file (which seeks).
x = sono_test_samples(10000, 3);
for ext = ["wav", "flac"]
    path = dir + "long." + ext;
    sono_audiowrite(path, x, 44100, "bits", 16);
    q = sono_test_quantised(x, 16);
    assert_checkequal(sono_audioread(path), q);
    assert_checkequal(sono_audioread(path, [1, 10000]), q);
    assert_checkequal(sono_audioread(path, [4000, 9000]), q(4000:9000, :));
    assert_checkequal(sono_audioread(path, [4096; 4097]), q(4096:4097, :));
    assert_checkequal(sono_audioread(path, [10000, 10000]), q(10000, :));
    assert_checkequal(sono_audioread(path, [1, 0]), []);
    assert_checkequal(sono_audioread(path, [10001, 10000]), []);
    // info tells the whole file, whatever the range.
    [y, fs, info] = sono_audioread(path, [5, 6]);
    assert_checkequal([info.frames, info.channels, fs], [10000, 3, 44100]);
    assert_checkequal(y, q(5:6, :));
end

// A WAV of known length is a plain WAV, which Scilab's own wavread reads too.
y = [(0:99)', -(0:99)'] / 128;
sono_audiowrite(dir + "for_wavread.wav", y, 8000, "bits", 16);
assert_checkequal(wavread(dir + "for_wavread.wav")', y);

// A file of Scilab's own wavwrite (a plain WAV, one row per channel) reads
// as its transpose, on wavread's scale.
w = [0.3, -0.5, 1; 0.1, 0.2, -1];
wavwrite(w, 8000, 16, dir + "scilab.wav");
[y, fs, info] = sono_audioread(dir + "scilab.wav");
assert_checkequal(y, wavread(dir + "scilab.wav")');
assert_checkequal(fs, 8000);
assert_checkequal(info.format, "WAV (Microsoft)");
assert_checkequal(info.subtype, "Signed 16 bit PCM");

// The compressed formats: the size and the rate written, bits 0.
x = 0.5 * sin(2 * %pi * 440 * (0:4409)' / 44100) * [1, -0.5];
compressed = ["ogg", "44100", "OGG (OGG Container format)", "Vorbis"; ..
              "opus", "48000", "OGG (OGG Container format)", "Opus"; ..
              "mp3", "44100", "MPEG-1/2 Audio", "MPEG Layer III"];
for k = 1:size(compressed, 1)
    path = dir + "lossy." + compressed(k, 1);
    rate = evstr(compressed(k, 2));
    sono_audiowrite(path, x, rate);
    [y, fs, info] = sono_audioread(path);
    assert_checkequal(size(y), size(x));
    assert_checkequal(fs, rate);
    assert_checkequal([info.bits, info.frames, info.channels, info.rate], [0, 4410, 2, rate]);
    assert_checkequal(info.format, compressed(k, 3));
    assert_checkequal(info.subtype, compressed(k, 4));
end

// Refusals: the command, the file as given, the reason.
function sono_test_refused(instr, file, reason)
    assert_checkerror(instr, "sono_audiowrite: " + file + ": " + reason, 999);
endfunction
o = dir + "o.xyz";
sono_test_refused("sono_audiowrite(o, 1, 44100)", o, ..
    "unknown extension "".xyz""; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus and .mp3.");
o = dir + "o";
sono_test_refused("sono_audiowrite(o, 1, 44100)", o, ..
    "no extension; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus and .mp3.");
o = dir + "o.flac";
sono_test_refused("sono_audiowrite(o, 1, 44100, ""bits"", 32)", o, ".flac takes 24, 16 or 8 bits, not 32.");
sono_test_refused("sono_audiowrite(o, 1, 44100, ""bits"", ""float"")", o, ..
    ".flac takes 24, 16 or 8 bits, not ""float"".");
sono_test_refused("sono_audiowrite(o, zeros(2, 9), 44100)", o, ".flac holds at most 8 channels, not 9.");
o = dir + "o.wav";
sono_test_refused("sono_audiowrite(o, 1, 44100, ""bits"", 8)", o, ".wav takes 24, 16, 32 or ""float"" bits, not 8.");
o = dir + "o.opus";
sono_test_refused("sono_audiowrite(o, 1, 44100)", o, ".opus takes 8, 12, 16, 24 or 48 kHz, not 44100 Hz.");
for ext = ["ogg", "opus", "mp3"]
    o = dir + "o." + ext;
    sono_test_refused("sono_audiowrite(o, 1, 48000, ""bits"", 16)", o, "." + ext + " has no bit depth; leave ""bits"" out.");
end
o = dir + "no_such_folder/o.wav";
sono_test_refused("sono_audiowrite(o, 1, 44100)", o, "System error : No such file or directory.");
assert_checkfalse(isdir(dir + "no_such_folder"));
// The option reader's messages.
o = dir + "o.wav";
bits_expected = "sono_audiowrite: option ""bits"": 8, 16, 24, 32 or ""float"" expected; the options are ""bits"".";
assert_checkerror("sono_audiowrite(o, 1, 44100, ""bits"", 12)", bits_expected, 999);
assert_checkerror("sono_audiowrite(o, 1, 44100, ""bits"", ""double"")", bits_expected, 999);
assert_checkerror("sono_audiowrite(o, 1, 44100, ""bits"", [16 24])", bits_expected, 999);
assert_checkerror("sono_audiowrite(o, 1, 44100, ""bits"")", ..
    "sono_audiowrite: option ""bits"" has no value: 8, 16, 24, 32 or ""float"" expected; the options are ""bits"".", 999);
assert_checkerror("sono_audiowrite(o, 1, 44100, ""depth"", 16)", ..
    "sono_audiowrite: unknown option ""depth"": did you mean ""bits""? The options are ""bits"".", 999);
assert_checkerror("sono_audiowrite(o, 1, 44100, ""bits"", 16, ""bits"", 24)", ..
    "sono_audiowrite: option ""bits"" is given twice; the options are ""bits"".", 999);
// The arguments.
assert_checkerror("sono_audiowrite(o, 1)", "sono_audiowrite: Wrong number of input argument(s): 3 expected.", 77);
assert_checkerror("sono_audiowrite(3, 1, 44100)", "sono_audiowrite: Wrong type for input argument #1: A string expected.", 999);
assert_checkerror("sono_audiowrite(o, ""a"", 44100)", "sono_audiowrite: Wrong type for input argument #2: A matrix expected.", 999);
assert_checkerror("sono_audiowrite(o, %i, 44100)", "sono_audiowrite: Wrong type for input argument #2: A real matrix expected.", 999);
assert_checkerror("sono_audiowrite(o, 1, [8000 8000])", "sono_audiowrite: Wrong size for input argument #3.", 999);
// None of these wrote a file.
assert_checkfalse(isfile(o));
// Asking for a value: Scilab's verdict for a command that returns nothing,
// given before the file is written.
assert_checkerror("r = sono_audiowrite(o, 0.5, 44100)", "sono_audiowrite: Wrong number of output argument(s): 0 expected.");
assert_checkfalse(isfile(o));
sono_audiowrite(o, 0.5, 44100);
assert_checkequal(sono_audioread(o), 0.5);
// A refused call leaves a file of that name as it was.
sono_audiowrite(dir + "kept.flac", [0.5, -0.5], 44100, "bits", 16);
sono_test_refused("sono_audiowrite(dir + ""kept.flac"", zeros(2, 9), 44100)", dir + "kept.flac", ..
    ".flac holds at most 8 channels, not 9.");
sono_test_refused("sono_audiowrite(dir + ""kept.flac"", 1, 44100, ""bits"", 32)", dir + "kept.flac", ..
    ".flac takes 24, 16 or 8 bits, not 32.");
assert_checkequal(sono_audioread(dir + "kept.flac"), [0.5, -0.5]);

// sono_audioread's refusals.
missing = dir + "missing.wav";
assert_checkerror("sono_audioread(missing)", ..
    "sono_audioread: " + missing + ": System error : No such file or directory.", 999);
textfile = dir + "text.wav";
mputl("not a sound", textfile);
assert_checkerror("sono_audioread(textfile)", "sono_audioread: " + textfile + ": Format not recognised.", 999);
short = dir + "short.wav";
sono_audiowrite(short, [0.1; 0.2; 0.3], 8000);
assert_checkerror("sono_audioread(short, [3, 4])", "sono_audioread: " + short + ": frames 3 to 4 are not among its 3.", 999);
assert_checkerror("sono_audioread(short, [5, 4])", "sono_audioread: " + short + ": frames 5 to 4 are not among its 3.", 999);
range_expected = "sono_audioread: Wrong value for input argument #2: [first, last] frames expected (whole numbers, 1 <= first <= last + 1).";
for wrong = list([0, 1], [2, 0], [1.5, 3], 1, [1, 2, 3], "a", [%nan, 2], %i * [1, 1])
    assert_checkerror("sono_audioread(short, wrong)", range_expected, 999);
end
assert_checkerror("sono_audioread()", "sono_audioread: Wrong number of input argument(s): 1 to 2 expected.", 77);
assert_checkerror("sono_audioread(3)", "sono_audioread: Wrong type for input argument #1: A string expected.", 999);
assert_checkerror("[a, b, c, d] = sono_audioread(short)", "sono_audioread: Wrong number of output argument(s): 0 to 3 expected.", 78);
// A file cut short says so, and how far it got.
cut = dir + "cut.flac";
sono_audiowrite(cut, sono_test_samples(10000, 2), 44100, "bits", 16);
assert_checkequal(unix("truncate -s 9000 """ + cut + """"), 0);
assert_checktrue(execstr("sono_audioread(cut)", "errcatch") <> 0);
message = lasterror();
assert_checkequal(strindex(message, "sono_audioread: " + cut + ": it ends after "), 1);
tail = " frames, before the 10000 its header tells.";
assert_checkequal(part(message, length(message) - length(tail) + 1:length(message)), tail);

// Where sox is installed: a 24-bit FLAC of sono_audiowrite, decoded by sox
// into 32-bit integers, holds the quantised values left-aligned (q * 256).
if unix("command -v sox >/dev/null") == 0 then
    x = sono_test_samples(1000, 2);
    sono_audiowrite(dir + "sox.flac", x, 44100);
    assert_checkequal(unix("sox """ + dir + "sox.flac"" -t s32 -e signed-integer """ + dir + "raw.s32"""), 0);
    fd = mopen(dir + "raw.s32", "rb");
    raw = mget(2001, "il", fd);   // one more than the file holds
    mclose(fd);
    q = sono_test_quantised(x, 24) * 2^23;
    assert_checkequal(raw, matrix(q', 1, -1) * 256);
else
    mprintf("sound_files: sox is missing: the FLAC check by sox is skipped\n");
end
