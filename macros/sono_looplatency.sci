// The delay of a loop from a sound output back to an input (a cable, a
// loopback device, a microphone before a loudspeaker), in frames and seconds:
//   [frames, seconds] = sono_looplatency()
//   [frames, seconds] = sono_looplatency(rate)
//   [frames, seconds] = sono_looplatency(rate, outdevice)
//   [frames, seconds] = sono_looplatency(rate, outdevice, indevice)
//   [frames, seconds] = sono_looplatency(..., option, value, ...)
// The stream options ("outchannels", "inchannels", "latency", "blocksize")
// follow the positional arguments and go to pa_playrecwav as they are: the
// chirp plays on the output channel named, the delay is found on the first
// input channel named.
// Plays a short chirp on channel 1 of the output with pa_playrecwav, records
// channel 1 of the input on the same clock, and finds the delay at the peak
// of their cross-correlation. A peak too weak to be the chirp is the error
// "sono_looplatency: no loopback found.".
// The arguments come as varargin and the outputs beyond two as varargout, so
// that wrong counts reach the checks below, which name the function (Scilab's
// own checks of a fixed list of arguments do not).
function [frames, seconds, varargout] = sono_looplatency(varargin)
    name = "sono_looplatency";
    // The positional arguments end at the first text that names an option.
    inputs = argn(2);
    optionNames = ["outchannels", "inchannels", "latency", "blocksize", "loop"];
    for k = 2:argn(2)
        a = varargin(k);
        if typeof(a) == "string" then
            if size(a, "*") == 1 then
                if or(convstr(a) == optionNames) then
                    inputs = k - 1;
                    break;
                end
            end
        end
    end
    options = list();
    for k = inputs + 1:argn(2)
        options($ + 1) = varargin(k);
        if modulo(k - inputs, 2) == 1 & typeof(varargin(k)) == "string" then
            if convstr(varargin(k)) == "loop" then
                error(msprintf("%s: option ""loop"" is for pa_play, whose play runs until pa_stop().", name));
            end
        end
    end
    if inputs > 3 then
        error(77, msprintf("%s: Wrong number of input arguments: %d to %d expected.", name, 0, 3));
    end
    if argn(1) > 2 then
        error(78, msprintf("%s: Wrong number of output arguments: %d to %d expected.", name, 0, 2));
    end
    // The rate is a number; a device is a number or a name. The type comes
    // first: size() and isreal() fail on a list or a function. A number may
    // be an integer of any type (pa_deviceinfo's counts are int32).
    for k = 1:inputs
        a = varargin(k);
        if type(a) == 8 then
            a = double(a);
            varargin(k) = a;
        end
        accepted = typeof(a) == "constant" | (k > 1 & typeof(a) == "string");
        if accepted then
            accepted = size(a, "*") == 1;
        end
        if accepted & typeof(a) == "constant" then
            accepted = isreal(a);
        end
        if ~accepted then
            error(msprintf("%s: Wrong type for input argument #%d: A real scalar expected.", name, k));
        end
    end

    chirp = sono_looplatency_chirp(4096);
    // Room behind the chirp for the longest loop this finds: half a second
    // at 48 kHz, and never less than the chirp itself.
    room = 24000;
    y = [chirp; zeros(room, 1)];
    // pa_playrecwav(y, rate, 1 input channel, outdevice, indevice), with
    // its own defaults for whatever was not given.
    if inputs == 0 then
        arguments = list(sono_looplatency_rate());
    else
        arguments = list(varargin(1:inputs));
    end
    // One input channel, unless "inchannels" names more: then as many.
    channels = 1;
    for k = 1:2:size(options)
        if typeof(options(k)) == "string" then
            if convstr(options(k)) == "inchannels" & k < size(options) then
                channels = max(size(options(k + 1), "*"), 1);
            end
        end
    end
    arguments = lstcat(list(y, arguments(1), channels), list(arguments(2:$)), options);
    [r, report] = pa_playrecwav(arguments(:));
    frames = sono_looplatency_delay(chirp, r(:, 1));
    if frames < 0 then
        error(msprintf("%s: no loopback found.", name));
    end
    seconds = frames / report.rate;
endfunction

// pa_playrecwav's default rate: the default output device's default rate.
// Without a default device any rate will do: the device is then refused.
function rate = sono_looplatency_rate()
    [names, rates] = pa_deviceinfo();
    device = pa_defaultoutputdeviceid();
    rate = 48000;
    if device >= 0 & device < size(rates, "*") then
        rate = floor(rates(device + 1));
    end
endfunction

// A linear sweep over most of the band, faded in and out so that it starts
// and ends without a click: its autocorrelation has one sharp peak.
function s = sono_looplatency_chirp(n)
    t = (0:n - 1)';
    low = 0.01;
    high = 0.45;
    phase = 2 * %pi * (low * t + (high - low) * t .^ 2 / (2 * n));
    fade = 0.5 - 0.5 * cos(2 * %pi * t / (n - 1));
    s = 0.5 * sin(phase) .* fade;
endfunction

// The lag (in frames) at which `signal` best matches `recording`, or -1 when
// even the best match is weak: below half of a perfect one, measured by the
// correlation coefficient of the signal and the recording's frames there.
function lag = sono_looplatency_delay(signal, recording)
    lag = -1;
    n = size(signal, 1);
    m = size(recording, 1);
    if m < n then
        return;
    end
    size_fft = 2 ^ nextpow2(m + n);
    spectrum = fft([recording; zeros(size_fft - m, 1)]) .* conj(fft([signal; zeros(size_fft - n, 1)]));
    correlation = real(ifft(spectrum));
    correlation = correlation(1:m - n + 1);
    [peak, k] = max(abs(correlation));
    window = recording(k:k + n - 1);
    strength = norm(signal) * norm(window);
    if strength > 0 then
        if peak / strength >= 0.5 then
            lag = k - 1;
        end
    end
endfunction
