// The display of pa_streams(): each stream's live state, one block each.
function %sonostreams_p(streams)
    if size(streams.handles) == 0 then
        mprintf("  no stream\n");
    end
    for k = 1:size(streams.handles)
        %sonostream_p(streams.handles(k));
    end
endfunction
