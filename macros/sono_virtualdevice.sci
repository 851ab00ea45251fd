// Turns the toolbox's virtual sound device on or off for this session, or
// tells whether it is on.
//   state = sono_virtualdevice()       "on" or "off"
//   state = sono_virtualdevice("on")   from the next toolbox call on, PortAudio
//                                      sees only the virtual device
//   state = sono_virtualdevice("off")  back to the configuration found before
//   [state, dir] = sono_virtualdevice(...)  dir: the folder of its files
// The device is an ALSA configuration (etc/virtual-device/asound.conf.in)
// written into TMPDIR with the absolute names of its files there, and named
// in ALSA_CONFIG_PATH, which PortAudio reads at every initialization: each
// toolbox command initializes PortAudio anew, so the switch takes effect at
// the next command. A running background stream keeps PortAudio initialized
// until it ends, so that the commands would go on seeing the old devices:
// the switch is refused while one runs.
// The argument comes as varargin and the outputs beyond two as varargout, so
// that wrong counts reach the checks below, which name the function.
function [state, dir, varargout] = sono_virtualdevice(varargin)
    global sono_virtualdevice_saved;
    name = "sono_virtualdevice";
    if argn(2) > 1 then
        error(77, msprintf("%s: Wrong number of input arguments: %d or %d expected.", name, 0, 1));
    end
    if argn(1) > 2 then
        error(78, msprintf("%s: Wrong number of output arguments: %d to %d expected.", name, 0, 2));
    end
    if getos() == "Windows" then
        error(msprintf("%s: the virtual device is ALSA''s (Linux), which Windows has not; play and record on a device of pa_deviceinfo().", name));
    end
    dir = TMPDIR + "/sono_virtualdevice";
    conf = dir + "/asound.conf";
    if argn(2) == 1 then
        action = varargin(1);
        // The type comes first: size() fails on a list or a function.
        accepted = typeof(action) == "string";
        if accepted then
            accepted = size(action, "*") == 1;
        end
        if ~accepted then
            error(msprintf("%s: Wrong type for input argument #%d: A string expected.", name, 1));
        end
        action = convstr(action);
        if action <> "on" & action <> "off" then
            error(msprintf("%s: Wrong value for input argument #%d: ""on"" or ""off"" expected.", name, 1));
        end
        // Only a change of the state waits for the stream's end.
        if (action == "on") <> (getenv("ALSA_CONFIG_PATH", "") == conf) then
            if sono_virtualdevice_streaming() then
                error(msprintf("%s: a stream is running; pa_wait() or pa_stop() it before switching the device.", name));
            end
        end
        if action == "on" then
            sono_virtualdevice_write(dir, conf);
            if getenv("ALSA_CONFIG_PATH", "") <> conf then
                sono_virtualdevice_saved = getenv("ALSA_CONFIG_PATH", "");
            end
            setenv("ALSA_CONFIG_PATH", conf);
        elseif getenv("ALSA_CONFIG_PATH", "") == conf then
            if typeof(sono_virtualdevice_saved) <> "string" then
                sono_virtualdevice_saved = "";
            end
            // alsa-lib treats an empty ALSA_CONFIG_PATH as unset.
            setenv("ALSA_CONFIG_PATH", sono_virtualdevice_saved);
        end
    end
    if getenv("ALSA_CONFIG_PATH", "") == conf then
        state = "on";
    else
        state = "off";
    end
endfunction

// Whether a background stream (pa_play, pa_record, pa_playrec, pa_open) runs. A
// stream that failed makes pa_status raise its error: it has ended, and the
// error stays for pa_wait to report, so it is not reported here.
// Whether any stream of the session runs, the implicit one or a handled one.
function streaming = sono_virtualdevice_streaming()
    if execstr("streaming = pa_status();", "errcatch") <> 0 then
        streaming = %f;
        lasterror(%t);
    end
    if execstr("numbers = sono_streaminfo();", "errcatch") <> 0 then
        lasterror(%t);
        return
    end
    for k = 1:size(numbers, "*")
        state = sono_streaminfo(numbers(k)).state;
        streaming = streaming | or(state == ["starting", "running", "draining"]);
    end
endfunction

// Writes the configuration, and a capture file of silence where there is none:
// a missing capture file leaves the device without input channels, and one
// read past its end delivers stale samples, not zeros.
function sono_virtualdevice_write(dir, conf)
    if or(strindex(dir, ["""", "\"]) <> []) then
        error(msprintf("%s: TMPDIR (%s) holds a quote or a backslash, which the ALSA configuration cannot name.", ..
                       "sono_virtualdevice", TMPDIR));
    end
    if ~isdir(dir) then
        mkdir(dir);
    end
    root = sono_toolboxpath();
    template = mgetl(root + "etc/virtual-device/asound.conf.in");
    text = strsubst(template, "@PLAYBACK_FILE@", dir + "/playback.raw");
    text = strsubst(text, "@CAPTURE_FILE@", dir + "/capture.raw");
    if ~mputl(text, conf) then
        error(msprintf("%s: Can not write %s.", "sono_virtualdevice", conf));
    end
    if ~isfile(dir + "/capture.raw") then
        // Ten seconds of stereo at 48 kHz.
        sono_virtualdevice_input(zeros(480000, 2));
    end
endfunction
