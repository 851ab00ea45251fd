// The display of a stream handle: the stream's live state, asked of the
// engine each time (sono_streaminfo), without changing anything.
function %sonostream_p(s)
    info = sono_streaminfo(s);
    if info.number == 0 then
        name = "the implicit stream";
    else
        name = msprintf("stream %d", info.number);
    end
    if info.state == "collected" | info.state == "of another session" then
        mprintf("  %s: %s\n", name, info.state);
        return
    end
    mprintf("  %s (%s), %s: %g Hz, %s, %d frames\n", name, info.command, info.state, info.rate, ..
            info.hostapi, info.frames);
    sides = ["out", "in"];
    devices = [info.outdevice, info.indevice];
    channels = [info.outchannels, info.inchannels];
    ports = [info.outports, info.inports];
    for k = 1:2
        if channels(k) > 0 then
            line = msprintf("    %-3s device %d, %d channels", sides(k) + ":", devices(k), channels(k));
            if ports(k) <> "" then
                line = line + " (" + ports(k) + ")";
            end
            mprintf("%s\n", line);
        end
    end
endfunction
