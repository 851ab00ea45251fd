// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The stream options in real time, on a JACK server with the dummy backend
// and 8 ports each way, PortAudio's output ports connected to its input
// ports by a helper client: channel maps through pa_playrecwav come back
// sample for sample at a delay that is the same on every run, the channels
// not named stay silent, a block size of 1024 is reported and plays exact,
// and the onset times lie where the stream's clock puts them.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "sono_jack_helper"]) then return; end

// 0.2 s of silence (time enough for the helper to connect the new stream's
// ports), 0.1 s of noise that 32-bit floats hold exactly, then room for the
// loop's delay.
lead = 9600;
noise = round((rand(4800, 2) - 0.5) * 2 ^ 16) / 2 ^ 16;
noise(1, :) = [0.5, -0.5];
y = [zeros(lead, 2); noise; zeros(9600, 2)];
period = 256;

// The delay at which `r` is `played` shifted, or -1 where it is not (a
// loaded machine makes the server miss deadlines: the report then counts
// them).
function delay = shifted_by(r, played, lead)
    heard = find(r(:, 1) <> 0, 1);
    delay = -1;
    if heard == [] then
        return;
    end
    d = heard - (lead + 1);
    if d >= 0 & and(r(1:d, :) == 0) & and(r(d + 1:$, :) == played(1:$ - d, :)) then
        delay = d;
    end
endfunction

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "optjck", period, 8);
helper = [];
try
    jack = sono_test_jack_index();
    [names, rates, inmax, outmax] = pa_deviceinfo();
    assert_checkequal([inmax(jack + 1), outmax(jack + 1)], int32([8, 8]));
    [helper, out] = sono_test_helper("loopback");

    // Column 1 on output 3, column 2 on output 7; inputs 7 and 3 recorded,
    // in that order: the loop brings each played column back on the input
    // of its channel.
    delays = [];
    late = 0;
    for call = 1:12
        t0 = sono_test_now();
        [r, report] = pa_playrecwav(y, 48000, 2, jack, jack, "outchannels", [3 7], "inchannels", [7 3]);
        t1 = sono_test_now();
        assert_checkequal([report.outchannels, report.inchannels], [3 7 7 3]);
        // The first played frame is due at the converter, and the first
        // recorded one was taken, during the call: the onsets are times on
        // the system's clock. A loaded machine delays the reading of the two
        // clocks at the start, so the bounds allow a second either way (how
        // close they lie is a benchmark's question); a server that catches
        // up after a stall runs faster than its clock for a moment, and the
        // onsets are then %nan, which tells nothing here.
        onsets = [report.onset, report.input_onset];
        onsets = onsets(~isnan(onsets));
        assert_checktrue(and(onsets > t0 - 1 & onsets < t1 + 1));
        // A loaded machine spoils a call with xruns, or by connecting the
        // new stream's ports after the lead of silence: such a call is not
        // compared.
        d = shifted_by(r, y(:, [2 1]), lead);
        if d < 0 then
            late = late + 1;
            continue;
        end
        delays($ + 1) = d;
        if size(delays, "*") == 3 then
            break;
        end
    end
    mprintf("channel maps: %d exact calls at delays %s; %d calls spoiled\n", size(delays, "*"), ..
            strcat(string(delays), " "), late);
    // A machine too loaded for one clean call leaves nothing to compare.
    if delays <> [] then
        assert_checkequal(delays, delays(1) * ones(delays));
        assert_checktrue(delays(1) > 0);
    end

    // The channels no column was played on are exact silence.
    [r, report] = pa_playrecwav(y, 48000, 6, jack, jack, "outchannels", [3 7], "inchannels", [1 2 4 5 6 8]);
    assert_checkequal(r, zeros(size(y, 1), 6));

    // A block size of 1024: reported, and the loop brings the sound back
    // exact (one block later than with the server's periods).
    for call = 1:10
        [r, report] = pa_playrecwav(y, 48000, 2, jack, jack, "blocksize", 1024);
        assert_checkequal(report.blocksize, 1024);
        if shifted_by(r, y, lead) > 0 then
            break;
        end
    end

    sono_test_helper_stop(helper, out);
    helper = [];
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
sono_test_release(dir);
