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
// the next command.
function [state, dir] = sono_virtualdevice(action)
    global sono_virtualdevice_saved;
    dir = TMPDIR + "/sono_virtualdevice";
    conf = dir + "/asound.conf";
    if argn(2) == 1 then
        if typeof(action) <> "string" | size(action, "*") <> 1 then
            error(msprintf("%s: Wrong type for input argument #%d: A string expected.", "sono_virtualdevice", 1));
        end
        select convstr(action)
        case "on" then
            sono_virtualdevice_write(dir, conf);
            if getenv("ALSA_CONFIG_PATH", "") <> conf then
                sono_virtualdevice_saved = getenv("ALSA_CONFIG_PATH", "");
            end
            setenv("ALSA_CONFIG_PATH", conf);
        case "off" then
            if getenv("ALSA_CONFIG_PATH", "") == conf then
                if typeof(sono_virtualdevice_saved) <> "string" then
                    sono_virtualdevice_saved = "";
                end
                // alsa-lib treats an empty ALSA_CONFIG_PATH as unset.
                setenv("ALSA_CONFIG_PATH", sono_virtualdevice_saved);
            end
        else
            error(msprintf("%s: Wrong value for input argument #%d: ""on"" or ""off"" expected.", "sono_virtualdevice", 1));
        end
    elseif argn(2) > 1 then
        error(msprintf("%s: Wrong number of input arguments: 0 or 1 expected.", "sono_virtualdevice"));
    end
    if getenv("ALSA_CONFIG_PATH", "") == conf then
        state = "on";
    else
        state = "off";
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
