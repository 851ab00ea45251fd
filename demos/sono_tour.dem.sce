// A tour of the toolbox: lists the sound devices and host APIs, plays a short
// tone on the default output device, records a second from the default input
// device, and says what it did. Without sound devices it turns the toolbox's
// virtual device on, plays and records on it by name, saves what was played as a WAV file (and, where sox is found, a
// spectrogram of it) in the folder named by the environment variable
// SONO_DEMO_OUTPUT (default: TMPDIR). A step that fails is reported, and the
// tour goes on.
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_tour.dem.sce", -1)

function sono_demo_failed(what)
    mprintf("  FAILED to %s: %s\n", what, lasterror());
endfunction

// A device's default sample rate, or 44100 where it cannot be had.
function rate = sono_demo_rate(device)
    rate = 44100;
    try
        [names, rates] = pa_deviceinfo();
        if device >= 0 & device < size(rates, "*") then
            rate = rates(device + 1);
        end
    catch
        sono_demo_failed(msprintf("read the default rate of device %d (taking %d Hz)", device, rate));
    end
endfunction

function sono_demo_tour()
    outdir = getenv("SONO_DEMO_OUTPUT", TMPDIR);
    mprintf("sono demo, over %s\n\n", pa_getversiontext());

    count = pa_getdevicecount();
    virtual = %f;
    if count <= 0 then
        mprintf("PortAudio sees no sound device (pa_getdevicecount() = %d):\n", count);
        mprintf("turning on the toolbox''s virtual device: sono_virtualdevice(""on"").\n\n");
        sono_virtualdevice("on");
        virtual = %t;
    end

    mprintf("The sound devices (pa_deviceinfo):\n");
    try
        mprintf("  %s\n", sono_devicetable());
    catch
        sono_demo_failed("list the devices");
    end
    try
        [apis, types, defin, defout, counts] = pa_hostapiinfo();
        mprintf("Host APIs (pa_hostapiinfo): %s\n", ..
                strcat(msprintf("%s (%d devices)\n", apis, counts), ", "));
    catch
        sono_demo_failed("list the host APIs");
    end
    mprintf("\n");

    // The devices: the defaults, or the virtual device by its name, which
    // stays right whatever number PortAudio gives it.
    output = pa_defaultoutputdeviceid();
    input = pa_defaultinputdeviceid();
    outcall = "pa_playwav(y, %d)";
    incall = "y = pa_recordwav(rate)";
    if virtual then
        output = pa_finddevice("virtual", "output");
        input = pa_finddevice("virtual", "input");
        outcall = "pa_playwav(y, %d, ""virtual"")";
        incall = "y = pa_recordwav(rate, rate, 2, ""virtual"")";
    end

    // The tone's rate: the output device's default rate.
    fs = sono_demo_rate(output);
    seconds = 0.5;
    t = (0:round(seconds * fs) - 1)' / fs;
    envelope = min(1, min(t, seconds - t) / 0.02);     // 20 ms fades, no clicks
    tone = 0.25 * envelope .* sin(2 * %pi * 440 * t);
    tone = [tone, tone];
    played = %f;
    mprintf("Playing %.1f s of a 440 Hz tone, 2 channels at %d Hz, on device %d: " + outcall + "\n", ..
            seconds, fs, output, fs);
    try
        tic();
        if virtual then
            pa_playwav(tone, fs, "virtual");
        else
            pa_playwav(tone, fs);
        end
        mprintf("  played, in %.2f s\n", toc());
        played = %t;
    catch
        sono_demo_failed("play the tone");
    end

    if virtual then
        // What the virtual device's capture delivers: a 660 Hz tone.
        r = (0:fs - 1)' / fs;
        sono_virtualdevice_input([0.5 * sin(2 * %pi * 660 * r), 0.25 * sin(2 * %pi * 660 * r)]);
    end
    mprintf("Recording 1 s, 2 channels, from device %d at its default rate: " + incall + "\n", input);
    rate = sono_demo_rate(input);
    try
        tic();
        if virtual then
            y = pa_recordwav(rate, rate, 2, "virtual");
        else
            y = pa_recordwav(rate);
        end
        mprintf("  recorded %d frames x %d channels in %.2f s; peak level per channel: %s\n", ..
                size(y, 1), size(y, 2), toc(), strcat(msprintf("%.3f\n", max(abs(y), "r")'), ", "));
    catch
        sono_demo_failed("record");
    end

    if virtual & played then
        try
            p = sono_virtualdevice_played(2);
            p = p(1:size(tone, 1), :);
            if ~isdir(outdir) then
                mkdir(outdir);
            end
            wav = fullfile(outdir, "sono_demo_played.wav");
            wavwrite(p', fs, wav);          // wavwrite wants one row per channel
            mprintf("\nThe played sound, as the virtual device received it, is in %s\n", wav);
            [found, status] = unix_g("command -v sox");
            if status == 0 then
                png = fullfile(outdir, "sono_demo_played.png");
                if unix("sox """ + wav + """ -n spectrogram -o """ + png + """ 2>/dev/null") == 0 then
                    mprintf("and its spectrogram in %s\n", png);
                else
                    mprintf("  FAILED to draw the spectrogram with sox\n");
                end
            end
        catch
            sono_demo_failed("save the played sound");
        end
    end
    if virtual then
        sono_virtualdevice("off");
        mprintf("\nThe virtual device is off again: sono_virtualdevice(""off"").\n");
    end
endfunction

sono_demo_tour();
clear sono_demo_tour sono_demo_failed sono_demo_rate;
