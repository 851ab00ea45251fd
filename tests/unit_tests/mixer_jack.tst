// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Sounds placed at exact frames on a JACK dummy server: 60 sounds at random
// frames, overlapping, come back through a loop of the stream's own output
// ports to its inputs as their exact sum, at the loop's delay, the same on
// every run (a run with an xrun is repeated, not passed); and what the
// report tells after a cancel, a fade and a stop, on a clocked stream.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "jack_connect"]) then return; end

// Values on a 2^-12 grid, small enough that every sum here is exact in
// 32-bit floats, never 0.
function y = grid_noise(frames, channels)
    y = (1 + floor(rand(frames, channels) * 64)) / 2 ^ 12 .* sign(rand(frames, channels) - 0.5);
endfunction

function names = words(text)
    names = strsplit(text, " ")';
endfunction

// Loops the stream's output ports to its input ports, instead of the
// server's capture ports that PortAudio connected them to.
function loop_ports(s)
    shown = sono_streaminfo(s);
    outs = words(shown.outports);
    ins = words(shown.inports);
    for k = 1:size(outs, "*")
        unix(msprintf("jack_disconnect system:capture_%d %s 2>/dev/null", k, ins(k)));
        assert_checkequal(unix(msprintf("jack_connect %s %s", outs(k), ins(k))), 0);
    end
endfunction

// Looks at the stream until its output has passed `frame` (at most 30 s).
function wait_past(s, frame)
    for k = 1:3000
        [active, frames, report] = pa_status(s);
        if report.output_frame > frame then
            return
        end
        sleep(10);
    end
    error("the stream did not pass frame " + string(frame));
endfunction

fs = 48000;
dir = sono_test_file_device();
pid = sono_test_start_jack(fs, "mixjck", 256);
try
    jack = sono_test_jack_index();
    rand("seed", 60);
    // --- 60 sounds through the loop: the exact sum, at one delay --------------
    delays = [];
    for run = 1:8
        s = pa_open(fs, 2, 2, jack, jack, "start", %f, "buffer", 6);
        // The first sound starts 2 s in: the loop is made meanwhile.
        first = 2 * fs;
        starts = [first, first + floor(rand(1, 59) * 2 * fs)];
        expected = zeros(first + 2 * fs + 9000, 2);
        for k = 1:60
            frames = 200 + floor(rand() * 8000);
            y = grid_noise(frames, 2);
            [id, at] = pa_schedule(s, y, starts(k));
            assert_checkequal(at, starts(k));
            expected(at + 1:at + frames, :) = expected(at + 1:at + frames, :) + y;
        end
        // Silence queued to past the last sound, so that the stream runs
        // on while the sum comes back round the loop.
        pa_write(s, zeros(size(expected, 1) + fs / 2, 2));
        pa_start(s);
        loop_ports(s);
        [heard, report] = pa_wait(s);
        xruns = report.underflows + report.overflows;
        onset = find(or(heard <> 0, "c"), 1);
        mprintf("run %d: %d frames heard, the sum from frame %d, %d xruns\n", run, size(heard, 1), onset, xruns);
        if xruns <> 0 then
            continue;
        end
        assert_checkfalse(onset == []);
        delay = onset - 1 - first;
        assert_checktrue(delay >= 0);
        last = size(expected, 1);
        assert_checktrue(size(heard, 1) >= last + delay);
        assert_checkequal(heard(delay + 1:delay + last, :), expected);
        assert_checktrue(and(heard(1:delay, :) == 0));
        assert_checktrue(and(heard(delay + last + 1:$, :) == 0));
        delays($ + 1) = delay;
        if size(delays, "*") == 2 then
            break;
        end
    end
    assert_checkequal(size(delays, "*"), 2);
    assert_checkequal(delays(1), delays(2));

    // --- What played when: a cancel, a fade and a stop --------------------------
    s = pa_open(fs, 2, 0, jack, "start", %f);
    ids = [];
    ids(1) = pa_schedule(s, grid_noise(1000, 2), 0);         // plays whole
    ids(2) = pa_schedule(s, grid_noise(10 * fs, 2), 2000);   // faded while it plays
    ids(3) = pa_schedule(s, grid_noise(1000, 2), 100000);    // cancelled before it starts
    ids(4) = pa_schedule(s, grid_noise(20 * fs, 2), 3000);   // cut by the stop
    ids(5) = pa_schedule(s, grid_noise(1000, 2), 60 * fs);   // never reached
    [active, frames, report] = pa_status(s);
    assert_checkequal(report.sounds.outcome, ["pending", "pending", "pending", "pending", "pending"]);
    pa_start(s);
    pa_cancel(s, ids(3));
    wait_past(s, 5000);
    pa_cancel(s, ids(2), "fade", 0.01);
    // The fade ends within 0.01 s (480 frames) of the next buffer.
    [active, frames, report] = pa_status(s);
    wait_past(s, report.output_frame + 2000);
    pa_stop(s);
    [active, frames, report] = pa_status(s);
    assert_checkfalse(active);
    assert_checkequal(report.sounds.id, 1:5);
    assert_checkequal(report.sounds.start, [0, 2000, 100000, 3000, 60 * fs]);
    assert_checkequal(report.sounds.outcome, ["whole", "faded", "cancelled", "cut", "never reached"]);
    assert_checkequal(report.sounds.end_frame([1, 3, 5]), [1000, -1, -1]);
    ended = report.sounds.end_frame([2, 4]);
    assert_checktrue(ended(1) > 5000 & ended(1) < ended(2));
    assert_checktrue(ended(2) <= report.output_frame);
    // The onsets on PortAudio's clock, in the order of their frames. On JACK
    // that clock is the server's frame time at the moment the callback runs,
    // which lies anywhere within its cycle, later on a loaded machine: where
    // the server counted no xrun, every callback ran within its period (256
    // frames), and onsets frames apart are their count over the rate apart
    // to within that period. (The mixer's own tests check the place within a
    // buffer exactly, on a clock without jitter.)
    onsets = report.sounds.onset;
    assert_checkequal(isnan(onsets), [%f, %f, %t, %f, %t]);
    assert_checktrue(onsets(1) < onsets(2) & onsets(2) < onsets(4));
    assert_checkequal(report.overs, 0);
    if report.underflows == 0 then
        period = 256 / fs;
        assert_checkalmostequal(onsets(2) - onsets(1), 2000 / fs, 0, period);
        assert_checkalmostequal(onsets(4) - onsets(1), 3000 / fs, 0, period);
        assert_checkequal(report.sounds.xrun, zeros(1, 5));
    end
    assert_checktrue(report.stream_time >= onsets(1));
    pa_wait(s);
catch
    message = lasterror();
    pa_stop("all");
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(message);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
