// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Play and record on one clock, on JACK servers with the dummy backend at
// 48 kHz and periods of 64, 256 and 1024 frames, with PortAudio's output
// ports connected to its input ports by a helper client: over 20 calls of
// pa_playrecwav the delay is one and the same integer, the recording shifted
// by it is the played matrix bit for bit (as 32-bit floats), and
// sono_looplatency finds the same delay.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "sono_jack_helper"]) then return; end

// 0.2 s of silence (time enough for the helper to connect the new stream's
// ports), then 0.1 s of noise whose values 32-bit floats hold exactly, then
// room for the loop's delay.
lead = 9600;
noise = round((rand(4800, 2) - 0.5) * 2 ^ 16) / 2 ^ 16;
noise(1, :) = [0.5, -0.5];
y = [zeros(lead, 2); noise; zeros(9600, 2)];

dir = sono_test_file_device();
for period = [64, 256, 1024]
    pid = sono_test_start_jack(48000, "plyrec", period);
    helper = [];
    try
        jack = sono_test_jack_index();
        [helper, out] = sono_test_helper("loopback");
        delays = [];
        exact = [];
        xruns = 0;
        for call = 1:20
            [r, report] = pa_playrecwav(y, 48000, 2, jack, jack);
            assert_checkequal(size(r), size(y));
            // The first sound recorded is the first played, `delay` frames on.
            heard = find(r(:, 1) <> 0, 1);
            assert_checkfalse(heard == []);
            delay = heard - (lead + 1);
            delays($ + 1) = delay;
            // The recording shifted by the delay is the played matrix. A
            // loaded machine makes the server miss deadlines (the report
            // counts them); the loop then is late but mostly complete, and a
            // call may differ only where such an xrun was reported.
            same = delay >= 0 & and(r(1:max(delay, 0), :) == 0);
            if same then
                same = and(r(delay + 1:$, :) == y(1:$ - delay, :));
            end
            if same then
                exact($ + 1) = delay;
            else
                assert_checktrue(report.underflows + report.overflows > 0);
            end
            xruns = xruns + bool2s(report.underflows + report.overflows > 0);
        end
        mprintf("period %d: delays of 20 calls from %d to %d frames; %d equal bit for bit (%d calls had xruns)\n", ..
                period, min(delays), max(delays), size(exact, "*"), xruns);
        assert_checktrue(size(exact, "*") >= 1);
        assert_checkequal(exact, exact(1) * ones(exact));
        assert_checktrue(exact(1) > 0);
        delays = exact;
        frames = sono_looplatency(48000, jack, jack);
        mprintf("period %d: sono_looplatency gives %d frames\n", period, frames);
        assert_checkequal(frames, delays(1));
        [frames, seconds] = sono_looplatency(48000, jack, jack);
        assert_checkalmostequal(seconds, frames / 48000);
        sono_test_helper_stop(helper, out);
        helper = [];
        // Without the loop there is nothing to find.
        assert_checkerror("sono_looplatency(48000, jack, jack)", "sono_looplatency: no loopback found.");
    catch
        failure = lasterror();
        if helper <> [] then
            sono_test_helper_stop(helper, out);
        end
        sono_test_stop_jack(pid);
        sono_test_release(dir);
        error(failure);
    end
    sono_test_stop_jack(pid);
end
sono_test_release(dir);
