// Sets what the virtual device's capture delivers: y holds one row per frame
// and one column per channel, as pa_recordwav returns it. Record with as many
// channels as y has columns, and no more frames than y has rows (past the end
// the device delivers stale samples). Takes effect at the next recording.
//   file = sono_virtualdevice_input(y)
function file = sono_virtualdevice_input(y)
    if argn(2) <> 1 then
        error(msprintf("%s: Wrong number of input arguments: %d expected.", "sono_virtualdevice_input", 1));
    end
    if getos() == "Windows" then
        error(msprintf("%s: the virtual device is ALSA''s (Linux), which Windows has not.", "sono_virtualdevice_input"));
    end
    if typeof(y) <> "constant" | ~isreal(y) then
        error(msprintf("%s: Wrong type for input argument #%d: A real matrix expected.", "sono_virtualdevice_input", 1));
    end
    dir = TMPDIR + "/sono_virtualdevice";
    if ~isdir(dir) then
        mkdir(dir);
    end
    file = dir + "/capture.raw";
    fd = mopen(file, "wb");
    // The transpose makes the column-major order frame after frame: interleaved.
    samples = y.';
    if samples <> [] then
        mput(samples(:), "fl", fd);
    end
    mclose(fd);
endfunction
