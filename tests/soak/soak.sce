// One Scilab session that asks for the device count 1000 times, plays a
// short sound 200 times on the ALSA file device, starts and collects
// 2000 handled streams, two running at once each time, schedules 10,000
// sounds on one pa_open stream, and 10,000 more on 500 streams that are
// collected in turn, watching its own open file
// descriptors, threads and resident memory. Each bracket must give back what
// it took: in the second half of each phase the descriptor and thread counts
// stay put and the resident set grows by less than 2 MB (the first half lets
// the allocators and libraries reach their working size). Run after
// loader.sce; ends in an error when a figure does not level off.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

function f = sono_soak_figures()
    proc = "/proc/" + string(getpid());
    // A thread that a call has joined may still be listed for a moment while
    // the kernel finishes it; one that leaked stays. The least of a few looks
    // counts the threads that remain.
    threads = %inf;
    for look = 1:5
        threads = min(threads, size(listfiles(proc + "/task"), "*"));
        sleep(2);
    end
    f = [size(listfiles(proc + "/fd"), "*"), threads, 0];
    status = mgetl(proc + "/status");
    rss = status(grep(status, "VmRSS:"));
    f(3) = strtod(tokens(rss)(2)); // kB
endfunction

// Runs `calls` calls of `step` (a text), taking the figures `samples` + 1
// times at even intervals; prints them and checks the second half.
function sono_soak_phase(name, step, calls, samples)
    figures = sono_soak_figures();
    for s = 1:samples
        for c = 1:calls / samples
            execstr(step);
        end
        figures($ + 1, :) = sono_soak_figures();
    end
    mprintf("%s: %d calls\n  after  fds threads  RSS kB\n", name, calls);
    for s = 1:samples + 1
        mprintf("  %5d  %3d  %7d  %6d\n", (s - 1) * calls / samples, figures(s, 1), figures(s, 2), figures(s, 3));
    end
    half = samples / 2 + 1;
    growth = figures($, 3) - figures(half, 3);
    mprintf("  second half: fds %d -> %d, threads %d -> %d, RSS %+d kB\n", figures(half, 1), ..
            figures($, 1), figures(half, 2), figures($, 2), growth);
    if figures($, 1) <> figures(half, 1) | figures($, 2) <> figures(half, 2) | growth >= 2048 then
        error(msprintf("sono soak: %s does not level off", name));
    end
endfunction

dev = sono_test_file_device();
assert_checktrue(pa_getdevicecount() >= 2);
sono_soak_phase("pa_getdevicecount", "n = pa_getdevicecount();", 1000, 10);
sound = 0.1 * sin((1:441)' / 7) * [1 1]; // 10 ms of stereo at 44.1 kHz
sono_soak_phase("pa_playwav", "pa_playwav(sound, 44100);", 200, 10);
assert_checkequal(size(sono_test_played(dev), "*"), (512 + 512) * 2);
// Handled streams, two at once (a play and a recording), each collected by
// its pa_wait(s): 2000 in all; none is left, and so no thread of theirs.
threads = sono_soak_figures()(2);
sono_soak_phase("handled streams", "a = pa_play(sound, 44100); b = pa_record(441, 44100, 1); pa_wait(a); pa_wait(b);", ..
                1000, 10);
assert_checkequal(size(pa_streams(), "*"), 0);
assert_checkequal(sono_soak_figures()(2), threads);
// Sounds on one stream: each one played is given back at once; what stays
// is its line of the report (tens of bytes). The file device takes frames
// as fast as the machine gives them, so that "now" (two blocks ahead) may be
// passed before the sound is in place; the schedule then asks again, and a
// refusal after that places nothing and is counted.
mixed = pa_open(44100, 2, 0, "blocksize", 8192);
sono_soak_phase("pa_schedule", "execstr(""pa_schedule(mixed, sound, """"now"""");"", ""errcatch"");", 10000, 10);
[active, frames, report] = pa_status(mixed);
placed = size(report.sounds.id, "*");
mprintf("  %d placed, %d too late\n", placed, 10000 - placed);
assert_checktrue(placed > 5000);
assert_checkequal(report.sounds.id, 1:placed);
pa_stop(mixed);
pa_wait(mixed);
// Streams with sounds, each collected: its mixer and its report go with it.
sono_soak_phase("streams with sounds", "m = pa_open(44100, 2, 0, ""start"", %f); for k = 1:20, pa_schedule(m, sound, 441 * k); end; pa_start(m); pa_wait(m);", ..
                500, 10);
assert_checkequal(size(pa_streams(), "*"), 0);
sono_test_release(dev);
mprintf("sono soak: complete\n");
