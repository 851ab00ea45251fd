// Two streams at once: a masking noise runs on one handled stream for the
// whole demo while stimuli (tones of random pitch, 200 ms each, faded in
// and out) are written on a second one, pa_open's. Each stream has its own
// handle, report and xrun counts; pa_streams() shows both running. On JACK
// and on ALSA devices that share (dmix), both play on the default output.
// The toolbox's virtual device, turned on where PortAudio sees no device,
// plays into one file and so takes one playing stream: there the demo shows
// its refusal of the second and plays the stimuli once the noise is stopped.
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_streams.dem.sce", -1)

function y = sono_demo_tone(fs)
    t = (0:round(0.2 * fs) - 1)' / fs;
    fade = min(1, min(t, 0.2 - t) / 0.005);
    f = round(300 * 2 ^ (3 * rand()));
    y = 0.2 * fade .* sin(2 * %pi * f * t) * [1, 1];
endfunction

function sono_demo_streams()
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
    noise = pa_play(0.03 * (2 * rand(fs, 2) - 1), fs, output, "loop", %t);
    mprintf("noise = pa_play(noise, %d, %d, ""loop"", %%t): a masking noise until pa_stop(noise)\n", fs, output);
    if execstr("stimuli = pa_open(fs, 2, 0, output);", "errcatch") <> 0 then
        mprintf("  a second stream that plays on this device is refused:\n  %s\n", lasterror());
        pa_stop(noise);
        pa_wait(noise);
        mprintf("  the noise stopped; the stimuli play on a stream of their own\n");
        stimuli = pa_open(fs, 2, 0, output);
        noise = [];
    end
    mprintf("stimuli = pa_open(%d, 2, 0, %d): the stimuli, written with pa_write(stimuli, y)\n", fs, output);
    disp(pa_streams());
    for k = 1:8
        pa_write(stimuli, sono_demo_tone(fs));
        pa_write(stimuli, zeros(round(0.3 * fs), 2));
    end
    [rest, report] = pa_wait(stimuli);   // the queue plays out
    mprintf("the stimuli stream wrote %d frames; its output ran dry for %d frames between writes\n", ..
            report.written, report.starved);
    if noise <> [] then
        pa_stop(noise);
        [r, played] = pa_wait(noise);
        mprintf("the noise stream played %d frames (%d whole passes), %d xruns\n", played.frames, ..
                played.passes, played.underflows + played.overflows);
    end
    mprintf("streams left: %d\n", size(pa_streams(), "*"));
    sono_virtualdevice(was);
endfunction

sono_demo_streams();
clear sono_demo_streams sono_demo_tone;
