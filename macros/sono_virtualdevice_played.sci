// What the last playback on the virtual device played, as a matrix with one
// row per frame and one column per channel (channels: the number of columns
// of the matrix that was played; the file does not record it), played at
// `rate` frames per second (default: the virtual device's default rate, which
// pa_playwav takes when given none). PortAudio writes silent frames before
// the sound, as many as its buffer for that rate holds (512 at 8 and
// 44.1 kHz, 768 at 48 kHz); they are left out here. After the sound comes
// silence up to the next multiple of 256 frames.
//   [y, file] = sono_virtualdevice_played(channels [, rate])
// file: the raw file itself (interleaved 32-bit little-endian floats, the
// leading silence included).
function [y, file] = sono_virtualdevice_played(channels, rate)
    fname = "sono_virtualdevice_played";
    if argn(2) < 1 | argn(2) > 2 then
        error(msprintf("%s: Wrong number of input arguments: %d to %d expected.", fname, 1, 2));
    end
    if getos() == "Windows" then
        error(msprintf("%s: the virtual device is ALSA''s (Linux), which Windows has not.", fname));
    end
    if typeof(channels) <> "constant" | size(channels, "*") <> 1 | channels < 1 | channels <> floor(channels) then
        error(msprintf("%s: Wrong value for input argument #%d: A positive integer expected.", fname, 1));
    end
    if argn(2) < 2 then
        rate = 44100;
    elseif typeof(rate) <> "constant" | size(rate, "*") <> 1 | ~isreal(rate) | ~(rate >= 1) | rate == %inf then
        error(msprintf("%s: Wrong value for input argument #%d: A positive sample rate expected.", fname, 2));
    end
    file = TMPDIR + "/sono_virtualdevice/playback.raw";
    if ~isfile(file) then
        error(msprintf("%s: Nothing has been played on the virtual device yet.", fname));
    end
    samples = sono_virtualdevice_read(file);
    lead = sono_virtualdevice_lead(int(rate));
    frames = floor(size(samples, "*") / channels) - lead;
    if frames <= 0 then
        y = zeros(0, channels);
        return;
    end
    y = matrix(samples(lead * channels + 1:(lead + frames) * channels), channels, frames).';
endfunction

// The floats of a raw file, as a row.
function samples = sono_virtualdevice_read(file)
    [x, ierr] = fileinfo(file);
    count = floor(x(1) / 4);
    samples = [];
    fd = mopen(file, "rb");
    if count > 0 then
        samples = mget(count, "fl", fd);
    end
    mclose(fd);
endfunction

// The silent frames that PortAudio writes before a sound at `rate`, measured
// once per rate: one frame of a non-zero sample is played on a copy of the
// virtual device that writes into a file of its own (the played file is left
// alone), and the frames before it are counted.
function lead = sono_virtualdevice_lead(rate)
    global sono_virtualdevice_leads;
    if typeof(sono_virtualdevice_leads) == "constant" & sono_virtualdevice_leads <> [] then
        known = find(sono_virtualdevice_leads(:, 1) == rate);
        if known <> [] then
            lead = sono_virtualdevice_leads(known(1), 2);
            return;
        end
    end
    dir = TMPDIR + "/sono_virtualdevice";
    probe = dir + "/lead.raw";
    template = mgetl(sono_toolboxpath() + "etc/virtual-device/asound.conf.in");
    text = strsubst(template, "@PLAYBACK_FILE@", probe);
    text = strsubst(text, "@CAPTURE_FILE@", "/dev/null");
    conf = dir + "/lead.conf";
    mputl(text, conf);
    saved = getenv("ALSA_CONFIG_PATH", "");
    setenv("ALSA_CONFIG_PATH", conf);
    try
        pa_playwav(1, rate);
    catch
        failure = lasterror();
        setenv("ALSA_CONFIG_PATH", saved);
        error(msprintf("%s: Can not measure the leading silence at %d Hz: %s", "sono_virtualdevice_played", rate, failure));
    end
    setenv("ALSA_CONFIG_PATH", saved);
    first = find(sono_virtualdevice_read(probe) <> 0, 1);
    deletefile(probe);
    if first == [] then
        error(msprintf("%s: Can not measure the leading silence at %d Hz: the probe was not played.", "sono_virtualdevice_played", rate));
    end
    lead = first - 1;
    sono_virtualdevice_leads = [sono_virtualdevice_leads; rate, lead];
endfunction
