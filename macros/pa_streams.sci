// streams = pa_streams(): every stream of this session not yet collected,
// the implicit stream first (number 0) when it has one, then the handled
// ones in the order they started. Its display lists what each stream is and
// does now (number, command, state, devices, channels, rate, frames, host
// API and, on JACK, PortAudio's port names); streams(k) is the k-th one's
// handle, size(streams, "*") their count, and streams.handles the list of
// handles.
function streams = pa_streams()
    [lhs, rhs] = argn();
    if rhs > 0 then
        error(77, msprintf("%s: Wrong number of input arguments: %d expected.", "pa_streams", 0));
    end
    [numbers, token] = sono_streaminfo();
    handles = list();
    for k = 1:size(numbers, "*")
        handles($ + 1) = mlist(["sonostream", "number", "token"], numbers(k), token);
    end
    streams = mlist(["sonostreams", "handles"], handles);
endfunction
