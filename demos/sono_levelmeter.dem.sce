// A level meter on a block stream: pa_open starts an input-only stream, and
// for three seconds the demo takes one block of 100 ms after the other with
// pa_read and prints the RMS level of each channel (and plots it, where
// Scilab has graphics); then pa_stop ends the stream and pa_wait gives what
// was left unread and the report. Without sound devices it turns on the
// toolbox's virtual device and records what the demo sets as its input: a
// tone that swells on channel 1, noise that fades on channel 2.
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_levelmeter.dem.sce", -1)

// A level in dB (re full scale) as a bar of 30 characters, 2 dB each, for
// -60 to 0 dB.
function bar = sono_demo_bar(db)
    n = max(0, min(30, round((db + 60) / 2)));
    bar = part("#", ones(1, n)) + part(".", ones(1, 30 - n));
endfunction

// The levels so far in a figure of its own; false once drawing failed.
function drawn = sono_demo_draw(fig, times, levels, seconds)
    drawn = %t;
    try
        scf(fig);
        drawlater();
        clf(fig);
        plot(times, levels);
        ax = gca();
        ax.data_bounds = [0, -80; seconds, 0];
        xtitle("sono level meter: RMS of each 100 ms block", "time (s)", "level (dB)");
        legend("channel " + string(1:size(levels, 2))', 4);
        drawnow();
    catch
        drawn = %f;
        mprintf("  (no plot: %s)\n", lasterror());
    end
endfunction

function sono_demo_levelmeter()
    was = sono_virtualdevice();
    virtual = pa_getdevicecount() <= 0;
    if virtual then
        mprintf("PortAudio sees no sound device: turning on the toolbox''s virtual device: sono_virtualdevice(""on"").\n");
        sono_virtualdevice("on");
        input = pa_finddevice("virtual", "input");
    else
        input = pa_defaultinputdeviceid();
    end
    if input < 0 then
        mprintf("  FAILED to find an input device (pa_defaultinputdeviceid() = %d)\n", input);
        return;
    end
    [names, rates, maxin] = pa_deviceinfo();
    fs = rates(input + 1);
    channels = min(2, double(maxin(input + 1)));
    block = round(0.1 * fs);
    seconds = 3;
    blocks = round(seconds / 0.1);

    if virtual then
        // Six seconds to record: a 440 Hz tone from -50 to -6 dB on channel 1,
        // noise from -6 to -50 dB on channel 2.
        t = (0:6 * fs - 1)' / fs;
        rising = 10 .^ ((-50 + 44 * t / 6) / 20);
        falling = 10 .^ ((-6 - 44 * t / 6) / 20);
        x = [sqrt(2) * rising .* sin(2 * %pi * 440 * t), sqrt(3) * falling .* (2 * rand(t) - 1)];
        sono_virtualdevice_input(x(:, 1:channels));
        mprintf("The virtual device''s input is a tone that swells and noise that fades, which this demo set: sono_virtualdevice_input(x)\n");
    end

    // scilab-cli (mode NWNI) has no graphics: the levels are only printed.
    graphics = getscilabmode() <> "NWNI";
    if graphics then
        try
            fig = scf();
            fig.figure_name = "sono level meter";
        catch
            graphics = %f;
            mprintf("  (no plot: %s)\n", lasterror());
        end
    end

    mprintf("Reading %d blocks of %d frames (100 ms), %d channels at %d Hz, from device %d (%s):\n", ..
            blocks, block, channels, fs, input, names(input + 1));
    mprintf("  pa_open(%d, 0, %d, [], %d); then r = pa_read(%d) again and again\n", fs, channels, input, block);
    try
        pa_open(fs, 0, channels, [], input);
    catch
        mprintf("  FAILED to open the stream: %s\n", lasterror());
        sono_virtualdevice(was);
        return;
    end
    levels = zeros(blocks, channels);
    for k = 1:blocks
        try
            r = pa_read(block);     // waits for the next 100 ms
        catch
            mprintf("  FAILED to read block %d: %s\n", k, lasterror());
            break;
        end
        rms = sqrt(mean(r .^ 2, "r"));
        levels(k, :) = 20 * log10(max(rms, 1e-4));   // silence shows as -80 dB
        line = msprintf("  %4.1f s", k * 0.1);
        for c = 1:channels
            line = line + msprintf("   ch%d %6.1f dB %s", c, levels(k, c), sono_demo_bar(levels(k, c)));
        end
        mprintf("%s\n", line);
        if graphics then
            graphics = sono_demo_draw(fig, (1:k)' * 0.1, levels(1:k, :), seconds);
        end
    end
    pa_stop();
    try
        [rest, report] = pa_wait();
    catch
        mprintf("  FAILED to collect the stream: %s\n", lasterror());
        sono_virtualdevice(was);
        return;
    end
    mprintf("Stopped: pa_stop(); [rest, report] = pa_wait()\n");
    mprintf("  the stream recorded %d frames; %d were left unread, %d dropped by the full input queue", ..
            report.frames, report.unread, report.dropped);
    if report.dropped > 0 then
        mprintf(" (the first at frame %d)", report.first_dropped);
    end
    mprintf("\n");
    if virtual then
        // The virtual device has no clock: its stream records many times
        // faster than real time, so the 2 s queue fills while the loop
        // prints and the frames that come after are dropped. That is what
        // the report and pa_wait's warning tell; on a device with a clock
        // the loop keeps up, and nothing is dropped.
        mprintf("  (the virtual device has no clock and records faster than any reader: dropped frames are expected there)\n");
    end
    sono_virtualdevice(was);
endfunction

sono_demo_levelmeter();
clear sono_demo_levelmeter sono_demo_bar sono_demo_draw;
