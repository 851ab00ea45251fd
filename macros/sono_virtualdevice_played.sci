// What the last playback on the virtual device played, as a matrix with one
// row per frame and one column per channel (channels: the number of columns
// of the matrix that was played; the file does not record it). PortAudio
// writes 512 frames of silence before the sound, which are left out here;
// after the sound comes silence up to the next multiple of 256 frames.
//   [y, file] = sono_virtualdevice_played(channels)
// file: the raw file itself (interleaved 32-bit little-endian floats, the
// 512 silent frames included).
function [y, file] = sono_virtualdevice_played(channels)
    if argn(2) <> 1 then
        error(msprintf("%s: Wrong number of input arguments: %d expected.", "sono_virtualdevice_played", 1));
    end
    if typeof(channels) <> "constant" | size(channels, "*") <> 1 | channels < 1 | channels <> floor(channels) then
        error(msprintf("%s: Wrong value for input argument #%d: A positive integer expected.", "sono_virtualdevice_played", 1));
    end
    file = TMPDIR + "/sono_virtualdevice/playback.raw";
    if ~isfile(file) then
        error(msprintf("%s: Nothing has been played on the virtual device yet.", "sono_virtualdevice_played"));
    end
    [x, ierr] = fileinfo(file);
    count = floor(x(1) / 4);
    fd = mopen(file, "rb");
    samples = [];
    if count > 0 then
        samples = mget(count, "fl", fd);
    end
    mclose(fd);
    frames = floor(size(samples, "*") / channels) - 512;
    if frames <= 0 then
        y = zeros(0, channels);
        return;
    end
    y = matrix(samples(512 * channels + 1:(512 + frames) * channels), channels, frames).';
endfunction
