// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// sono_virtualdevice and a background stream on a JACK server (a device with
// a clock, so that the stream surely runs while the switch is tried): the
// switch is refused while it runs; once the server is killed and the stream
// has failed, the switch goes through without raising the stream's error,
// which pa_wait() still reports.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end
none = sono_test_no_devices();
pid = sono_test_start_jack(48000, "lostvd");
jack = sono_test_jack_index();
pa_play(0.25 * ones(20 * 48000, 2), 48000, jack);
sleep(500);
assert_checktrue(pa_status());
assert_checkerror("sono_virtualdevice(""on"")", ..
    "sono_virtualdevice: a stream is running; pa_wait() or pa_stop() it before switching the device.");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);
// Asked without a change, it answers as ever.
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(sono_virtualdevice(), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);

sono_test_stop_jack(pid, "KILL");
tic();
while execstr("active = pa_status();", "errcatch") == 0
    assert_checktrue(toc() < 20);
    sleep(20);
end
assert_checkequal(lasterror(), "pa_status: error: ""Device unavailable"".");
assert_checkequal(sono_virtualdevice("on"), "on");
[message, number] = lasterror();
assert_checkequal(message, []);
assert_checkequal(number, 0);
assert_checkequal(sono_virtualdevice("off"), "off");
assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);
assert_checkerror("pa_wait()", "pa_wait: error: ""Device unavailable"".");
assert_checkequal(pa_wait(), []);
