// streams(k): the handle of pa_streams()'s k-th stream.
function handle = %sonostreams_e(k, streams)
    handle = streams.handles(k);
endfunction
