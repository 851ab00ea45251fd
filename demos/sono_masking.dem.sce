// Stimuli at exact frames in a masking noise: one pa_open stream, opened
// without starting, takes a noise from frame 0 and six tones (100 ms, faded
// in and out) at frames of their own, on the left or the right channel
// alone, summed with the noise; pa_start starts it, and the report tells
// where each sound landed: its frame, and when it reached the converter on
// PortAudio's clock. Where PortAudio sees no device, the toolbox's virtual
// device plays it into a file.
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_masking.dem.sce", -1)

function y = sono_demo_beep(fs, f)
    t = (0:round(0.1 * fs) - 1)' / fs;
    fade = min(1, min(t, 0.1 - t) / 0.005);
    y = 0.2 * fade .* sin(2 * %pi * f * t);
endfunction

function sono_demo_masking()
    was = sono_virtualdevice();
    if pa_getdevicecount() <= 0 then
        mprintf("PortAudio sees no sound device: turning on the toolbox''s virtual device: sono_virtualdevice(""on"").\n");
        sono_virtualdevice("on");
    end
    output = pa_defaultoutputdeviceid();
    if output < 0 then
        mprintf("  FAILED to find an output device (pa_defaultoutputdeviceid() = %d)\n", output);
        sono_virtualdevice(was);
        return;
    end
    [names, rates] = pa_deviceinfo();
    fs = rates(output + 1);
    s = pa_open(fs, 2, 0, output, "start", %f);
    mprintf("s = pa_open(%d, 2, 0, %d, ""start"", %%f): opened, not started\n", fs, output);
    pa_schedule(s, 0.02 * (2 * rand(3 * fs, 2) - 1), 0);
    mprintf("a masking noise of 3 s from frame 0\n");
    asked = round(fs * (0.3 + 0.4 * (0:5) + 0.1 * rand(1, 6)));
    for k = 1:6
        channel = 1 + modulo(k, 2);
        [id, at] = pa_schedule(s, sono_demo_beep(fs, 500 * k), asked(k), "outchannels", channel);
        mprintf("stimulus %d: %d Hz on channel %d, asked for frame %d, placed at frame %d\n", ..
                id - 1, 500 * k, channel, asked(k), at);
    end
    pa_start(s);
    // The report tells each sound's outcome once it has played.
    for look = 1:1000
        [active, frames, report] = pa_status(s);
        if and(report.sounds.outcome <> "pending" & report.sounds.outcome <> "playing") then
            break;
        end
        sleep(20);
    end
    sounds = report.sounds;
    for k = 2:size(sounds.id, "*")
        mprintf("stimulus %d landed at frame %d, %.6f s after the noise''s onset on the stream''s clock: %s%s\n", ..
                sounds.id(k) - 1, sounds.start(k), sounds.onset(k) - sounds.onset(1), sounds.outcome(k), ..
                part(" (an xrun fell inside it)", 1:length(" (an xrun fell inside it)") * sounds.xrun(k)));
    end
    mprintf("%d summed samples beyond full scale\n", report.overs);
    pa_wait(s);
    mprintf("streams left: %d\n", size(pa_streams(), "*"));
    sono_virtualdevice(was);
endfunction

sono_demo_masking();
clear sono_demo_masking sono_demo_beep;
