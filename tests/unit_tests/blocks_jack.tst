// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Block streams in real time, on a JACK server with the dummy backend,
// PortAudio's output ports connected to its input ports: 200 blocks of
// random lengths written one after another come back exactly, concatenated,
// at a delay from first_written that is the same on every run; a writer that
// is late on purpose is told the gap the loop recorded, and a reader that is
// late on purpose the frames it missed.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end

// Connects the running stream's outputs to its inputs; jack_connect returns
// once the connection is made.
function loop_ports(channels)
    for n = 0:channels - 1
        status = unix(msprintf("jack_connect PortAudio:out_%d PortAudio:in_%d", n, n));
        if status <> 0 then
            error(msprintf("sono tests: jack_connect PortAudio:out_%d PortAudio:in_%d failed (%d)", n, n, status));
        end
    end
endfunction

// Noise that 32-bit floats hold exactly, never 0, so that silence is told apart.
function y = exact_noise(frames)
    y = (0.125 + floor(rand(frames, 2) * 2 ^ 12) / 2 ^ 13) .* sign(rand(frames, 2) - 0.5);
    y(y == 0) = 0.25;
endfunction

// Frame k (from 0) told by its two channels: k's high and low 12 bits,
// offset so that no frame is silent; exact in 32-bit floats.
function y = frame_code(first, frames)
    k = (first:first + frames - 1)';
    y = [floor(k / 4096) / 4096 + 1 / 8192, modulo(k, 4096) / 4096 + 1 / 8192];
endfunction

function k = frame_of(y)
    k = round((y(:, 1) - 1 / 8192) * 4096) * 4096 + round((y(:, 2) - 1 / 8192) * 4096);
endfunction

function xruns = xruns_of(report)
    xruns = report.underflows + report.overflows;
endfunction

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "blkjck", 256);
try
    jack = sono_test_jack_index();

    // 200 blocks of 100 to 5000 frames, read back while they are written;
    // a run with xruns is run again (up to 8 runs, until 3 are clean).
    delays = [];
    for run = 1:8
        if size(delays, "*") >= 3 then
            break;
        end
        lengths = 100 + floor(rand(200, 1) * 4901);
        pa_open(48000, 2, 2, jack, jack);
        loop_ports(2);
        played = [];
        heard = [];
        for b = 1:200
            block = exact_noise(lengths(b));
            pa_write(block);
            played = [played; block];
            heard = [heard; pa_read()];
        end
        // Room for the last frames' way round the loop before the end.
        tail = zeros(9600, 2);
        pa_write(tail);
        played = [played; tail];
        [rest, report] = pa_wait();
        heard = [heard; rest];
        assert_checkequal(report.written, size(played, 1));
        assert_checkequal([report.queued, report.dropped, report.unread], [0, 0, size(rest, 1)]);
        first = find(heard(:, 1) <> 0, 1);
        assert_checkfalse(first == []);
        delay = first - 1 - report.first_written;
        mprintf("run %d: %d frames in 200 blocks, first written at frame %d, back %d frames later; starved %d, xruns %d\n", ..
                run, size(played, 1), report.first_written, delay, report.starved, xruns_of(report));
        if xruns_of(report) == 0 then
            assert_checkequal(report.starved, 0);
            sound = size(played, 1) - size(tail, 1);
            assert_checkequal(heard(first:first + sound - 1, :), played(1:sound, :));
            assert_checktrue(and(heard(1:first - 1, :) == 0));
            assert_checktrue(and(heard(first + sound:$, :) == 0));
            delays($ + 1) = delay;
        end
    end
    // A loaded machine makes the server miss deadlines; such a run reports
    // xruns and is not compared, but one of 8 runs comes clean.
    assert_checktrue(size(delays, "*") >= 1);
    assert_checkequal(delays, delays(1) * ones(delays));
    assert_checktrue(delays(1) > 0);

    // A writer late on purpose: the queue runs dry between two blocks, and
    // the gap it reports is the silence the loop recorded between them.
    pa_open(48000, 2, 2, jack, jack);
    loop_ports(2);
    a = exact_noise(4800);
    b = exact_noise(4800);
    pa_write(a);
    sleep(400); // four times what was queued
    pa_write([b; zeros(9600, 2)]);
    [heard, report] = pa_wait();
    first = find(heard(:, 1) <> 0, 1);
    gap = find(heard(first + 4800:$, 1) <> 0, 1) - 1;
    mprintf("late writer: starved %d from frame %d, the loop heard a gap of %d frames\n", ..
            report.starved, report.first_starved, gap);
    assert_checktrue(report.starved > 4800);
    if xruns_of(report) == 0 then
        assert_checkequal(report.starved, gap);
        assert_checkequal(report.first_starved, report.first_written + 4800);
        assert_checkequal(heard(first:first + 4799, :), a);
        assert_checkequal(heard(first + 4800 + gap:first + 9600 + gap - 1, :), b);
    end

    // A reader late on purpose: a half-second queue, and 3 s of frames that
    // tell their number written in one call, during which nothing is read.
    pa_open(48000, 2, 2, jack, jack, "buffer", 0.5);
    loop_ports(2);
    code = frame_code(0, 144000);
    pa_write(code);
    heard = [];
    while %t
        [active, frames, report] = pa_status();
        heard = [heard; pa_read()];
        if report.queued == 0 then
            break;
        end
        sleep(20);
    end
    sleep(300); // the last frames' way round the loop
    pa_stop();
    // A stopped stream is read until pa_wait() collects it: at most what is
    // asked for, then [] once nothing is left.
    [active, frames, stopped] = pa_status();
    assert_checkfalse(active);
    some = pa_read(480);
    assert_checkequal(size(some, 1), min(480, stopped.unread));
    others = pa_read();
    assert_checkequal(size(some, 1) + size(others, 1), stopped.unread);
    assert_checkequal(pa_read(480), []);
    [rest, report] = pa_wait();
    assert_checkequal(rest, []);
    heard = [heard; some; others; rest];
    mprintf("late reader: dropped %d from frame %d; read %d of %d frames\n", report.dropped, ..
            report.first_dropped, size(heard, 1), report.frames);
    assert_checktrue(report.dropped > 0);
    // Every frame of the stream was read or dropped, in order.
    assert_checkequal(size(heard, 1) + report.dropped, report.frames);
    if xruns_of(report) == 0 then
        signal = find(heard(:, 1) <> 0);
        k = frame_of(heard(signal, :));
        steps = diff(k);
        // The frames read are the written ones in order, with one run missing
        // where the queue was full.
        assert_checkequal(k(1), 0);
        assert_checkequal(k($), 143999);
        assert_checkequal(size(find(steps <> 1), "*"), 1);
        assert_checkequal(sum(steps - 1), report.dropped);
        // The first frame missing was the stream frame right after the
        // queue's last: read frame i is stream frame i - 1.
        assert_checkequal(signal(find(steps <> 1)), report.first_dropped);
    end
catch
    failure = lasterror();
    try
        pa_stop();
        pa_wait();
    end
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(failure);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
