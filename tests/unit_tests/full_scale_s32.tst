// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Samples beyond full scale on a device of integer samples: every command
// that plays opens its stream as pa_playwav does, so that PortAudio's
// converter clips 1.5 to full scale instead of wrapping it to a full-scale
// sample of the other sign. The device is ALSA's `linear` plugin taking only
// S32_LE over a file (no clock), so PortAudio converts the toolbox's floats
// to 32-bit integers itself, with its dither of a few steps. A float device
// gets the values as they are.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// The S32 device of this test's own ALSA configuration: `default` plays into
// out.raw as interleaved S32_LE and records mono floats of silence from in.raw.
d = tempname();
deletefile(d);
mkdir(d);
fd = mopen(fullfile(d, "in.raw"), "wb");
mput(zeros(1, 100000), "f", fd);
mclose(fd);
conf = fullfile(d, "asound.conf");
mputl(["pcm.!default {"
       "    type asym"
       "    playback.pcm {"
       "        type linear"
       "        slave {"
       "            pcm { type file  slave.pcm { type null }  file """ + fullfile(d, "out.raw") + """  format ""raw"" }"
       "            format S32_LE"
       "        }"
       "    }"
       "    capture.pcm {"
       "        type plug"
       "        slave {"
       "            pcm { type file  slave.pcm { type null }  file ""/dev/null""  infile """ + fullfile(d, "in.raw") + """  format ""raw"" }"
       "            format FLOAT_LE"
       "        }"
       "    }"
       "}"], conf);
setenv("ALSA_CONFIG_PATH", conf);

y = [0.5; 1.5; -1.5; 0.25];
clipped = [0.5, 1, -1, 0.25];
played = fullfile(d, "play.wav");
sono_audiowrite(played, y, 44100, "bits", "float");
recorded = fullfile(d, "take.wav");

// Every command that plays, and each with options; `stride` is the number of
// channels of the stream (y plays on its last channel).
cases = list( ..
    list("pa_playwav(y, 44100)", 1), ..
    list("pa_playwav(y, 44100, 0, ""blocksize"", 64)", 1), ..
    list("pa_play(y, 44100); pa_wait()", 1), ..
    list("pa_play(y, 44100, 0, ""outchannels"", 2, ""blocksize"", 64); pa_wait()", 2), ..
    list("pa_playrec(y, 44100, 1); pa_wait()", 1), ..
    list("pa_playrec(y, 44100, 1, 0, 0, ""latency"", ""high""); pa_wait()", 1), ..
    list("pa_playrecwav(y, 44100, 1)", 1), ..
    list("pa_playrecwav(y, 44100, 1, 0, 0, ""outchannels"", 2)", 2), ..
    list("pa_open(44100, 1, 0); pa_write(y); pa_wait()", 1), ..
    list("pa_open(44100, 1, 1); pa_write(y); pa_wait()", 1), ..
    list("pa_open(44100, 1, 0, 0, ""outchannels"", 2, ""buffer"", 0.5); pa_write(y); pa_wait()", 2), ..
    list("pa_playfile(played); pa_wait()", 1), ..
    list("pa_playfile(played, 0, ""blocksize"", 64); pa_wait()", 1), ..
    list("pa_playrecfile(played, recorded, 1); pa_wait()", 1), ..
    list("pa_playrecfile(played, recorded, 1, 0, 0, ""outchannels"", 2); pa_wait()", 2));
for c = 1:size(cases)
    call = cases(c)(1);
    stride = cases(c)(2);
    deletefile(fullfile(d, "out.raw"));
    deletefile(recorded);
    execstr(call);
    fd = mopen(fullfile(d, "out.raw"), "rb");
    raw = mget(1e7, "il", fd);
    mclose(fd);
    // The first played sample lies far above the dither of silence.
    first = find(abs(raw) > 2^20, 1);
    if first == [] | first + 3 * stride > size(raw, "*") then
        error(msprintf("%s: the device got no sound (%d samples)", call, size(raw, "*")));
    end
    got = raw(first:stride:first + 3 * stride);
    steps = abs(got - clipped * 2^31);
    if max(steps) > 2 then
        error(msprintf("%s: the device got [%s] (full scale 2^31), not [%s] within 2 steps", call, ..
                       strcat(msprintf("%.0f\n", got(:)), " "), strcat(msprintf("%.0f\n", clipped(:) * 2^31), " ")));
    end
    // The other channel stays silent.
    if stride > 1 then
        assert_checktrue(max(abs(raw(first - 1:stride:first + 3 * stride))) <= 2);
    end
end

// A float device gets the values beyond full scale as they are.
sono_test_release(d);
dev = sono_test_file_device();
calls = ["pa_playwav(y, 44100)", "pa_play(y, 44100); pa_wait()", ..
         "pa_open(44100, 1, 0); pa_write(y); pa_wait()"];
for call = calls
    deletefile(fullfile(dev, "out.raw"));
    execstr(call);
    raw = sono_test_played(dev);
    first = find(raw <> 0, 1);
    assert_checkequal(raw(first:first + 3), y');
end
sono_test_release(dev);
