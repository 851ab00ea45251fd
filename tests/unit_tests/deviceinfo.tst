// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// pa_deviceinfo in a real Scilab over real PortAudio, compared with what
// PortAudio itself reports in the same environment (sono_list_devices, a
// program of the build that prints every device's record).

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
lister = sono_test_program("sono_list_devices");
if lister == "" then
    mprintf("skipped: sono_list_devices, a program of the build, is not there\n");
    return;
end
assert_checktrue(isfile(lister));

// PortAudio's own view: names (a column), numbers (one row per device:
// max input, max output, low input, low output, high input, high output
// latency, rate), the same numbers as printed with %.17g, and the defaults.
function [names, numbers, texts, defaults] = sono_portaudio_devices(lister)
    out = unix_g(lister + " 2>/dev/null");
    count = strtod(part(out(1), 7:length(out(1))));
    defaults = strtod(strsplit(part(out(2), 10:length(out(2))), " "))';
    names = emptystr(count, 1);
    numbers = zeros(count, 7);
    texts = emptystr(count, 7);
    for i = 1:count
        line = out(i + 2);
        bars = strindex(line, "|");
        assert_checkequal(part(line, 1:bars(1) - 1), msprintf("device %d", i - 1));
        assert_checktrue(size(bars, "*") >= 8); // every device has a record here
        for f = 1:7
            texts(i, f) = part(line, bars(f) + 1:bars(f + 1) - 1);
        end
        numbers(i, :) = strtod(texts(i, :));
        names(i) = part(line, bars(8) + 1:length(line));
    end
endfunction

// pa_deviceinfo's eight outputs against PortAudio, bit for bit.
function sono_check_against_portaudio(lister)
    [n, sr, mi, mo, li, lo, hi, ho] = pa_deviceinfo();
    [names, numbers, texts, defaults] = sono_portaudio_devices(lister);
    count = size(names, 1);
    assert_checkequal(n, names);
    assert_checkequal(typeof(mi), "int32");
    assert_checkequal(inttype(mo), 4);
    assert_checkequal(mi, int32(numbers(:, 1)));
    assert_checkequal(mo, int32(numbers(:, 2)));
    got = [li, lo, hi, ho, sr];
    assert_checkequal(size(got), [count, 5]);
    assert_checkequal(got, numbers(:, 3:7));
    // %.17g names every double exactly: equal texts are equal bits.
    for i = 1:count
        for f = 1:5
            assert_checkequal(msprintf("%.17g", got(i, f)), texts(i, f + 2));
        end
    end
    // Row d + 1 describes device d, the numbering of the default queries.
    assert_checkequal([pa_defaultinputdeviceid(), pa_defaultoutputdeviceid()], defaults);
endfunction

// No devices at all: every output is made from a count of 0. The names
// come back as [] (Scilab 6 would make an elementless string matrix a 0x0
// string that isempty() calls non-empty), the numbers as [] and the channel
// counts as empty int32 matrices.
sono_test_no_devices();
[n, sr, mi, mo, li, lo, hi, ho] = pa_deviceinfo();
assert_checkequal(n, []);
assert_checktrue(isempty(n));
for x = list(sr, li, lo, hi, ho)
    assert_checkequal(x, []);
end
for x = list(mi, mo)
    assert_checkequal(typeof(x), "int32");
    assert_checkequal(size(x), [0, 0]);
end

// Two ALSA file devices, then the same with a JACK dummy server beside them
// (where JACK is installed).
dev = sono_test_file_device();
sono_check_against_portaudio(lister);
n = pa_deviceinfo();
assert_checkequal(size(n), [2, 1]);
assert_checkequal(n(pa_defaultoutputdeviceid() + 1), "default");

if sono_test_have(["jackd", "jack_lsp"]) then
    pid = sono_test_start_jack(48000, "info");
    try
        sono_check_against_portaudio(lister);
        [n, sr, mi, mo] = pa_deviceinfo();
        assert_checktrue(size(n, 1) >= 3);
        jack = find(n == "system");
        assert_checkequal(size(jack, "*"), 1);
        assert_checkequal(sr(jack), 48000);
        assert_checkequal(mo(jack), int32(2));
        // A statement call shows the names as ans.
        pa_deviceinfo();
        assert_checkequal(ans, n);
    catch
        sono_test_stop_jack(pid);
        sono_test_release(dev);
        error(lasterror());
    end
    sono_test_stop_jack(pid);
end

// Scilab's own count errors.
cases = [
    "pa_deviceinfo(1)", "pa_deviceinfo: Wrong number of input argument(s): 0 expected."
    "[a, b, c, d, e, f, g, h, i, j] = pa_deviceinfo()", "pa_deviceinfo: Wrong number of output argument(s): 1 to 9 expected."
    ];
for i = 1:size(cases, 1)
    assert_checkerror(cases(i, 1), cases(i, 2));
end
sono_test_release(dev);
