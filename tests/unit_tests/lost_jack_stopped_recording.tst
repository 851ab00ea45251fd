// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A JACK server stopped (SIGSTOP) in the middle of pa_recordwav: the stream
// stays active but moves nothing, and the command fails with "Device
// unavailable" within three seconds instead of hanging.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "lost_jack.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp", "scilab-cli"]) then return; end
sono_test_lose_jack("record", "STOP");
