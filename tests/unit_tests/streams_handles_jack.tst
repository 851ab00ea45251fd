// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Two handled streams at once on one JACK dummy server: a pa_open stream
// plays while a second stream records it through a loopback of the first
// stream's ports, exactly. Within one PortAudio start the ports keep
// counting from stream to stream, and a handle names them as JACK does.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "jack_connect"]) then return; end

function y = exact_noise(frames)
    y = (0.125 + floor(rand(frames, 2) * 2 ^ 12) / 2 ^ 13) .* sign(rand(frames, 2) - 0.5);
    y(y == 0) = 0.25;
endfunction

function names = words(text)
    names = strsplit(text, " ")';
endfunction

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "hdljck", 256);
try
    jack = sono_test_jack_index();
    exact = %f;
    for run = 1:8 // a run with xruns (a loaded machine) is run again
        player = pa_open(48000, 2, 2, jack, jack);
        recorder = pa_open(48000, 0, 2, [], jack);
        shown = sono_streaminfo(player);
        heard_on = sono_streaminfo(recorder);
        // The second stream's ports follow the first one's.
        assert_checkequal(shown.outports, "PortAudio:out_0 PortAudio:out_1");
        assert_checkequal(shown.inports, "PortAudio:in_0 PortAudio:in_1");
        assert_checkequal(heard_on.outports, "");
        assert_checkequal(heard_on.inports, "PortAudio:in_2 PortAudio:in_3");
        ports = unix_g("jack_lsp");
        for port = [words(shown.outports), words(heard_on.inports)]
            assert_checktrue(or(ports == port));
        end
        outs = words(shown.outports);
        ins = words(heard_on.inports);
        for k = 1:2
            unix(msprintf("jack_disconnect system:capture_%d %s 2>/dev/null", k, ins(k)));
            status = unix(msprintf("jack_connect %s %s", outs(k), ins(k)));
            assert_checkequal(status, 0);
        end
        listed = pa_streams();
        assert_checkequal(size(listed, "*"), 2);
        sound = exact_noise(24000);
        heard = [];
        for b = 1:10
            pa_write(player, sound((b - 1) * 2400 + 1:b * 2400, :));
            heard = [heard; pa_read(recorder)];
        end
        pa_write(player, zeros(9600, 2));
        [rest, played] = pa_wait(player);   // its queue plays out
        sleep(300);                         // the last frames' way round the loop
        assert_checktrue(pa_status(recorder));
        pa_stop(recorder);
        [tail, recorded] = pa_wait(recorder);
        heard = [heard; tail];
        xruns = played.underflows + played.overflows + recorded.underflows + recorded.overflows;
        first = find(heard(:, 1) <> 0, 1);
        mprintf("run %d: %d frames heard, the sound from frame %d, %d xruns\n", run, size(heard, 1), first, xruns);
        assert_checkfalse(first == []);
        assert_checkequal(recorded.dropped, 0);
        if xruns == 0 then
            assert_checkequal(heard(first:first + 23999, :), sound);
            assert_checktrue(and(heard(1:first - 1, :) == 0));
            assert_checktrue(and(heard(first + 24000:$, :) == 0));
            exact = %t;
            break;
        end
    end
    assert_checktrue(exact);
    assert_checkequal(size(pa_streams(), "*"), 0);
    // With every stream collected PortAudio has ended: a new start counts
    // its ports from 0 again.
    again = pa_open(48000, 0, 2, [], jack);
    assert_checkequal(sono_streaminfo(again).inports, "PortAudio:in_0 PortAudio:in_1");
    pa_stop(again);
    pa_wait(again);
catch
    message = lasterror();
    pa_stop("all");
    sono_test_stop_jack(pid);
    sono_test_release(dir);
    error(message);
end
sono_test_stop_jack(pid);
sono_test_release(dir);
