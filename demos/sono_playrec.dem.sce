// Play and record at once, on one clock: a chirp played on the toolbox's
// virtual device with pa_playrecwav while the device's capture delivers the
// same chirp 0.1 s later at half the level, as a wall's echo would. Says how
// far behind the recording is, and leaves both sounds as WAV files (and,
// where sox is found, their spectrograms as PNG files) in the folder named
// by the environment variable SONO_DEMO_OUTPUT (default: TMPDIR).
//   exec("<toolbox>/loader.sce", -1); exec("<toolbox>/demos/sono_playrec.dem.sce", -1)

function sono_demo_playrec()
    outdir = getenv("SONO_DEMO_OUTPUT", TMPDIR);
    if ~isdir(outdir) then
        mkdir(outdir);
    end
    was = sono_virtualdevice();
    sono_virtualdevice("on");

    fs = 44100;
    t = (0:fs - 1)' / fs;
    // A sweep from 200 Hz to 8 kHz in one second, faded in and out.
    chirp = 0.5 * sin(2 * %pi * (200 * t + (8000 - 200) * t .^ 2 / 2)) .* min(1, min(t, 1 - t) / 0.02);
    echo_delay = round(0.1 * fs);
    sono_virtualdevice_input([zeros(echo_delay, 1); 0.5 * chirp]);

    mprintf("Playing a 1 s chirp and recording at once: [r, report] = pa_playrecwav(chirp, %d, 1, ""virtual"", ""virtual"")\n", fs);
    [r, report] = pa_playrecwav(chirp, fs, 1, "virtual", "virtual");
    mprintf("  %d frames moved on %s at %d Hz; %d underflows, %d overflows\n", ..
            report.frames, report.hostapi, report.rate, report.underflows, report.overflows);

    // The delay at the peak of the cross-correlation of the two.
    n = 2 ^ nextpow2(2 * fs);
    correlation = real(ifft(fft([r; zeros(n - fs, 1)]) .* conj(fft([chirp; zeros(n - fs, 1)]))));
    [peak, k] = max(correlation(1:fs));
    mprintf("  the recording is the chirp %d frames (%.3f s) later\n", k - 1, (k - 1) / fs);

    played = sono_virtualdevice_played(1);
    files = [fullfile(outdir, "sono_demo_chirp_played.wav"), fullfile(outdir, "sono_demo_chirp_recorded.wav")];
    wavwrite(played(1:fs)', fs, files(1));   // wavwrite wants one row per channel
    wavwrite(r', fs, files(2));
    mprintf("\nThe chirp as the device received it: %s\nand as it was recorded: %s\n", files(1), files(2));
    [found, status] = unix_g("command -v sox");
    if status == 0 then
        for file = files
            png = strsubst(file, ".wav", ".png");
            if unix("sox """ + file + """ -n spectrogram -o """ + png + """ 2>/dev/null") == 0 then
                mprintf("spectrogram: %s\n", png);
            else
                mprintf("  FAILED to draw the spectrogram of %s with sox\n", file);
            end
        end
    end
    sono_virtualdevice(was);
endfunction

sono_demo_playrec();
clear sono_demo_playrec;
