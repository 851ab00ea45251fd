// A gapless sequence on a block stream: pa_open starts a stream with an
// output and an input side, and the demo writes stimuli of random lengths
// (tones of random pitch and noise bursts, 50 to 400 ms, each faded in and
// out, with written pauses between them) one after another with pa_write,
// taking what the input recorded meanwhile with pa_read. pa_wait lets the
// last stimulus play out; the report says how many frames were written and
// for how many frames of silence the output queue ran dry between them (0:
// the sequence played without a gap). Without sound devices it turns on the
// toolbox's virtual device, whose stream runs faster than any writer: there
// the queue runs dry between the writes, by design, and the report counts
// those gaps; where it had none, the demo checks that the device received
// the sequence back to back.
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_sequence.dem.sce", -1)

// One stimulus of `frames` frames on 2 channels, at 0.2 of full scale with
// 5 ms fades, and what it is.
function [y, what] = sono_demo_stimulus(frames, fs)
    t = (0:frames - 1)' / fs;
    fade = min(1, min(t, frames / fs - t) / 0.005);
    if rand() < 0.5 then
        f = round(300 * 2 ^ (3 * rand()));   // 300 Hz to 2.4 kHz
        y = 0.2 * fade .* sin(2 * %pi * f * t);
        y = [y, y];
        what = msprintf("tone %4d Hz", f);
    else
        y = 0.2 * [fade, fade] .* (2 * rand(frames, 2) - 1);
        what = "noise burst ";
    end
endfunction

function sono_demo_sequence()
    was = sono_virtualdevice();
    virtual = pa_getdevicecount() <= 0;
    if virtual then
        mprintf("PortAudio sees no sound device: turning on the toolbox''s virtual device: sono_virtualdevice(""on"").\n");
        sono_virtualdevice("on");
        output = pa_finddevice("virtual", "output");
        input = pa_finddevice("virtual", "input");
    else
        output = pa_defaultoutputdeviceid();
        input = pa_defaultinputdeviceid();
    end
    if output < 0 then
        mprintf("  FAILED to find an output device (pa_defaultoutputdeviceid() = %d)\n", output);
        sono_virtualdevice(was);
        return;
    end
    [names, rates, maxin, maxout, lowin, lowout, highin, highout, hostapis] = pa_deviceinfo();
    fs = rates(output + 1);
    // Both sides run on one clock, which needs devices of one host API;
    // without such an input the stream only plays (and its input device is
    // not read: [] holds its place).
    inchannels = 0;
    indevice = [];
    if input >= 0 then
        if hostapis(input + 1) == hostapis(output + 1) then
            inchannels = min(2, double(maxin(input + 1)));
            indevice = input;
        end
    end

    // Every stimulus is made before the stream starts, so that nothing but
    // pa_write stands between one and the next.
    count = 12;
    stimuli = list();
    whats = [];
    for k = 1:count
        [y, what] = sono_demo_stimulus(round((0.05 + 0.35 * rand()) * fs), fs);
        whats(k) = what;
        silence = zeros(round(0.05 * fs), 2);   // written silence: part of the sequence, no gap
        stimuli(k) = [y; silence];
    end

    mprintf("Playing %d stimuli one after another on device %d (%s) at %d Hz", count, output, names(output + 1), fs);
    if inchannels > 0 then
        mprintf(", recording %d channels from device %d (%s)", inchannels, input, names(input + 1));
    end
    mprintf(":\n  pa_open(%d, 2, %d, %d, %s); then pa_write(y) for each, and pa_read()\n", fs, inchannels, output, sci2exp(indevice));
    try
        pa_open(fs, 2, inchannels, output, indevice);
    catch
        mprintf("  FAILED to open the stream: %s\n", lasterror());
        sono_virtualdevice(was);
        return;
    end
    heard = [];
    written = 0;
    for k = 1:count
        try
            pa_write(stimuli(k));      // returns once it is queued: waits while the queue is full
            if inchannels > 0 then
                heard = [heard; pa_read()];
            end
            [active, frames, report] = pa_status();
        catch
            mprintf("  FAILED to write stimulus %d: %s\n", k, lasterror());
            break;
        end
        written = written + size(stimuli(k), 1);
        mprintf("  %2d: %s, %5.3f s; %6d frames queued to play\n", k, whats(k), size(stimuli(k), 1) / fs, report.queued);
    end
    try
        [rest, report] = pa_wait();    // returns once everything queued has played
    catch
        mprintf("  FAILED to collect the stream: %s\n", lasterror());
        sono_virtualdevice(was);
        return;
    end
    heard = [heard; rest];
    mprintf("Played: [rest, report] = pa_wait()\n");
    mprintf("  written %d frames (%.2f s; the sequence has %d), the first played at stream frame %d\n", ..
            report.written, report.written / fs, written, report.first_written);
    mprintf("  starved %d frames of silence between them", report.starved);
    if report.starved > 0 then
        mprintf(" (the first gap at frame %d)", report.first_starved);
    end
    mprintf("\n");
    if inchannels > 0 then
        mprintf("  recorded %d frames meanwhile, %d dropped by the full input queue\n", size(heard, 1), report.dropped);
    end

    if virtual then
        // The virtual device has no clock: its stream runs many times faster
        // than real time, so the output queue can run dry between two
        // writes and the input queue overflow between two reads. A gap or a
        // drop there (and pa_wait's warning of it) says nothing of a real
        // device; on a device with a clock, such as a JACK server's, the
        // writes stay ahead and the sequence plays without a gap.
        try
            sequence = [];
            for k = 1:count
                sequence = [sequence; stimuli(k)];
            end
            p = sono_virtualdevice_played(2, fs);
            if report.starved == 0 & size(p, 1) >= report.first_written + written then
                p = p(report.first_written + 1:report.first_written + written, :);
                mprintf("  the virtual device received the sequence back to back from frame %d: largest difference %.1g (32-bit floats)\n", ..
                        report.first_written, max(abs(p - sequence)));
            else
                mprintf("  the virtual device, which has no clock, ran ahead of the writes: gaps are expected there\n");
            end
        catch
            mprintf("  FAILED to read what the virtual device played: %s\n", lasterror());
        end
    end
    sono_virtualdevice(was);
endfunction

sono_demo_sequence();
clear sono_demo_sequence sono_demo_stimulus;
