// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// A refused rate on a JACK server with the dummy backend at 48 kHz, its
// devices the only ones: the hint names the device's default rate and those
// of the standard rates (8000 to 192000 Hz) that pa_isformatsupported takes
// there, on a WARNING line before pa_playwav's and pa_recordwav's unchanged
// error, in the error of the newer commands.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
if ~sono_test_have(["jackd", "jack_lsp"]) then return; end
warning("on");

// What `sono_test_call` printed (its WARNING lines) and its error ("" for none).
function [warned, failure] = sono_test_said(sono_test_call)
    sono_test_log = TMPDIR + "/hints_said.txt";
    deletefile(sono_test_log);
    sono_test_diary = diary(sono_test_log, "new");
    sono_test_status = execstr(sono_test_call, "errcatch");
    diary(sono_test_diary, "close");
    printed = mgetl(sono_test_log);
    warned = printed(part(printed, 1:8) == "WARNING:");
    if warned == [] then
        warned = "";
    end
    failure = "";
    if sono_test_status <> 0 then
        failure = strcat(lasterror(), " ");
    end
endfunction

sono_test_no_devices();
pid = sono_test_start_jack(48000, "hints");
try
    names = pa_deviceinfo();
    assert_checkequal(size(names, "*"), 1);
    // What the hint says, checked against the format check it reports.
    taken = [];
    for rate = [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000]
        if pa_isformatsupported(0, rate, 2) then
            taken($ + 1) = rate;
        end
    end
    assert_checkequal(taken, 48000);
    output = "44100 Hz is refused by output device 0 (""" + names(1) + """): its default rate is 48000 Hz, and of the standard rates (8000 to 192000 Hz) it takes 48000 Hz; give one of those as the rate";
    input = strsubst(output, "output device", "input device");
    y = zeros(480, 2);
    cases = [
        "pa_playwav(y, 44100, 0)",      "WARNING: pa_playwav: " + output + ".", "pa_playwav: error: ""Invalid sample rate""."
        "r = pa_recordwav(480, 44100)", "WARNING: pa_recordwav: " + input + ".", "pa_recordwav: error: ""Invalid sample rate""."
        "pa_play(y, 44100, 0)",         "", "pa_play: error: ""Invalid sample rate"": " + output + "."
        "pa_record(480, 44100, 2, 0)",  "", "pa_record: error: ""Invalid sample rate"": " + input + "."
        "pa_open(44100, 2, 0)",         "", "pa_open: error: ""Invalid sample rate"": " + output + "."
        "pa_recordfile(TMPDIR + ""/r.wav"", 44100, 2, 0, ""frames"", 480)", "", "pa_recordfile: error: ""Invalid sample rate"": " + input + "."
        ];
    for i = 1:size(cases, 1)
        [warned, failure] = sono_test_said(cases(i, 1));
        if warned <> cases(i, 2) | failure <> cases(i, 3) then
            mprintf("call:   %s\nwarned: %s\nfailed: %s\n", cases(i, 1), strcat(warned, " | "), failure);
        end
        assert_checkequal(warned, cases(i, 2));
        assert_checkequal(failure, cases(i, 3));
    end
    // At the server's rate every one of them runs.
    pa_playwav(y, 48000, 0);
catch
    failure = lasterror();
    sono_test_stop_jack(pid);
    error(failure);
end
sono_test_stop_jack(pid);
