// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The five query commands in a real Scilab over real PortAudio.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// Version: what the installed PortAudio reports.
assert_checkequal(pa_getversion(), 1246720);
v = pa_getversiontext();
assert_checkequal(typeof(v), "string");
assert_checktrue(strindex(v, "PortAudio V19") == 1);

// No devices at all.
sono_test_no_devices();
assert_checkequal(pa_getdevicecount(), 0);
assert_checkequal(pa_defaultinputdeviceid(), -1);
assert_checkequal(pa_defaultoutputdeviceid(), -1);

// Two PCM devices of the ALSA file plugin.
dev = sono_test_file_device();
assert_checkequal(pa_getdevicecount(), 2);
assert_checktrue(pa_defaultoutputdeviceid() >= 0);
assert_checktrue(pa_defaultinputdeviceid() >= 0);
assert_checkequal(pa_defaultoutputdeviceid(), pa_defaultinputdeviceid());

// A statement call shows ans.
pa_getdevicecount();
assert_checkequal(ans, 2);

// Scilab's own count errors, and no library call.
cases = [
    "pa_getversion(1)",            "pa_getversion: Wrong number of input argument(s): 0 expected."
    "pa_getversiontext(1)",        "pa_getversiontext: Wrong number of input argument(s): 0 expected."
    "pa_getdevicecount(1)",        "pa_getdevicecount: Wrong number of input argument(s): 0 expected."
    "pa_defaultinputdeviceid(1)",  "pa_defaultinputdeviceid: Wrong number of input argument(s): 0 expected."
    "pa_defaultoutputdeviceid(1)", "pa_defaultoutputdeviceid: Wrong number of input argument(s): 0 expected."
    "[a, b] = pa_getversion()",    "pa_getversion: Wrong number of output argument(s): 0 to 1 expected."
    "[a, b] = pa_getdevicecount()", "pa_getdevicecount: Wrong number of output argument(s): 1 expected."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
sono_test_release(dev);
