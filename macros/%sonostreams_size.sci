// size(pa_streams(), "*"): how many streams are not yet collected.
function varargout = %sonostreams_size(streams, varargin)
    n = size(streams.handles);
    if size(varargin) > 0 then
        if varargin(1) == 2 | varargin(1) == "c" then
            varargout(1) = 1;
            return
        end
        varargout(1) = n;
        return
    end
    if argn(1) == 2 then
        varargout(1) = n;
        varargout(2) = 1;
    else
        varargout(1) = [n, 1];
    end
endfunction
