// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The demo of stimuli at exact frames in a masking noise, on the virtual
// device: every stimulus is placed at the frame asked and lands there
// whole; no stream is left. (The virtual device has no clock of its own,
// so its onsets on PortAudio's clock are not its frames over the rate.)

[root, libdir] = sono_toolboxpath();
fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);

sono_test_no_devices();
file = TMPDIR + "/sono_masking.txt";
id = diary(file, "new");
exec(root + "demos/sono_masking.dem.sce", -1);
diary(id, "close");
said = mgetl(file);
assert_checkequal(grep(said, "FAILED"), []);
assert_checkequal(size(pa_streams(), "*"), 0);
assert_checkequal(sono_virtualdevice(), "off");
assert_checktrue(grep(said, "streams left: 0") <> []);
placed = said(grep(said, "asked for frame"));
landed = said(grep(said, "landed at frame"));
assert_checkequal(size(placed, "*"), 6);
assert_checkequal(size(landed, "*"), 6);
for k = 1:6
    [n, asked, at] = msscanf(placed(k), "stimulus %*d: %*d Hz on channel %*d, asked for frame %d, placed at frame %d");
    assert_checkequal(asked, at);
    [n, frame] = msscanf(landed(k), "stimulus %*d landed at frame %d");
    assert_checkequal(frame, at);
    assert_checkequal(part(landed(k), length(landed(k)) - 6:length(landed(k))), ": whole");
end
