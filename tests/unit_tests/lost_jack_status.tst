// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A JACK server killed in the middle of pa_play: pa_status() reports
// "Device unavailable" within 3 s instead of hanging Scilab.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
exec(fullfile(fixtures, "streams.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end
sono_test_lose_jack_during_play("pa_status");
