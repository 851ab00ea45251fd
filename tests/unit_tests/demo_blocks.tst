// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The block stream demos on a machine without sound hardware: each turns
// the virtual device on, runs to its end without an error, says what the
// report tells, and leaves the virtual device off again. The virtual device
// has no clock, so its gaps and dropped frames are reported but not counted
// on: they depend on how fast the machine is.

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

// The lines a demo printed, run in a session without devices.
function said = run_demo(name)
    sono_test_no_devices();
    file = TMPDIR + "/" + name + ".txt";
    id = diary(file, "new");
    exec(root + "demos/" + name + ".dem.sce", -1);
    diary(id, "close");
    said = mgetl(file);
    assert_checkequal(sono_virtualdevice(), "off");
    assert_checkequal(grep(said, "FAILED"), []);
    assert_checktrue(grep(said, "turning on the toolbox''s virtual device") <> []);
    // No stream is left behind.
    assert_checkfalse(pa_status());
endfunction

// The level meter: 30 blocks of 100 ms at the virtual device's 44.1 kHz,
// two channels each, then the report.
said = run_demo("sono_levelmeter");
assert_checktrue(grep(said, "pa_open(44100, 0, 2, [], 0); then r = pa_read(4410) again and again") <> []);
blocks = grep(said, "/^ +[0-9.]+ s +ch1 +-?[0-9.]+ dB [#.]+ +ch2 +-?[0-9.]+ dB [#.]+$/", "r");
assert_checkequal(size(blocks, "*"), 30);
report = said(grep(said, "the stream recorded "));
assert_checkequal(size(report, "*"), 1);
// What the queue held is left unread: every frame was read, left or dropped.
[n, recorded, unread, dropped] = msscanf(report, "  the stream recorded %d frames; %d were left unread, %d dropped");
assert_checkequal(n, 3);
assert_checkequal(recorded, 30 * 4410 + unread + dropped);
assert_checktrue(grep(said, "dropped frames are expected there") <> []);
// The input the demo set is what the meter shows: channel 1 swells from
// -50 dB, channel 2 fades from -6 dB.
[n, t, level1, bar1, level2] = msscanf(said(blocks(1)), "%s s ch1 %f dB %s ch2 %f dB");
assert_checkequal(n, 4);
assert_checkalmostequal(level1, -50, 0, 1.5);
assert_checkalmostequal(level2, -6, 0, 1.5);

// The sequence: 12 stimuli written one after another, every frame of them
// written, then either the check of what the device received or the gaps.
said = run_demo("sono_sequence");
assert_checkequal(size(grep(said, "/^ +[0-9]+: (tone +[0-9]+ Hz|noise burst ), [0-9.]+ s; +[0-9]+ frames queued to play$/", "r"), "*"), 12);
written = said(grep(said, "  written "));
assert_checkequal(size(written, "*"), 1);
[n, frames, seconds, sequence] = msscanf(written, "  written %d frames (%f s; the sequence has %d)");
assert_checkequal(n, 3);
assert_checkequal(frames, sequence);
assert_checktrue(frames >= 12 * round(0.1 * 44100));
starved = said(grep(said, "  starved "));
assert_checkequal(size(starved, "*"), 1);
[n, gaps] = msscanf(starved, "  starved %d frames");
assert_checkequal(n, 1);
if gaps == 0 then
    assert_checktrue(grep(said, "the virtual device received the sequence back to back") <> []);
else
    assert_checktrue(grep(said, "gaps are expected there") <> []);
end
assert_checktrue(grep(said, "/recorded [0-9]+ frames meanwhile, [0-9]+ dropped by the full input queue/", "r") <> []);

// Both are in the demo browser's list.
exec(root + "demos/sono.dem.gateway.sce", -1);
assert_checktrue(or(subdemolist(:, 2) == root + "demos/sono_levelmeter.dem.sce"));
assert_checktrue(or(subdemolist(:, 2) == root + "demos/sono_sequence.dem.sce"));
