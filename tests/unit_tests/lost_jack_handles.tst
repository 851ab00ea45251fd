// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A lost device ends only its own streams: a JACK server killed while a
// handled stream plays there and another plays on the ALSA file device. The
// JACK stream fails with "Device unavailable" and is collected by its
// pa_wait; the file device's stream runs on and ends as usual.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end

dir = sono_test_file_device();
pid = sono_test_start_jack(48000, "losthd", 256);
jack = sono_test_jack_index();
file = pa_finddevice("filedev", "output");
y = 0.25 * ones(4410, 2);
f = pa_play(y, 44100, file, "loop", %t);
j = pa_play(zeros(60 * 48000, 2), 48000, jack);
assert_checktrue(pa_status(j) & pa_status(f));
sono_test_stop_jack(pid, "KILL");
// The loss is seen within seconds; until then the JACK stream runs.
lost = %f;
for k = 1:200
    if execstr("active = pa_status(j);", "errcatch") <> 0 then
        assert_checkequal(lasterror(), "pa_status: error: ""Device unavailable"".");
        lost = %t;
        break;
    end
    sleep(50);
end
assert_checktrue(lost);
assert_checkequal(sono_streaminfo(j).state, "failed");
[active, frames] = pa_status(f);
assert_checktrue(active);
assert_checkerror("pa_wait(j)", "pa_wait: error: ""Device unavailable"".");
assert_checkequal(sono_streaminfo(j).state, "collected");
assert_checktrue(pa_status(f));
pa_stop(f);
[r, report] = pa_wait(f);
assert_checktrue(report.passes >= 1);
assert_checkequal(size(pa_streams(), "*"), 0);
sono_test_release(dir);
