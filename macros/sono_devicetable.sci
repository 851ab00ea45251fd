// The sound devices that PortAudio sees, as a readable table: device number,
// name, host API, maximum input and output channels, default sample rate, default low
// input and output latencies, and a mark on the default input and output
// devices. Returns the table as a column of text lines:
//   mprintf("%s\n", sono_devicetable())
// The device numbers are those that pa_playwav and pa_recordwav take.
// It takes no argument; varargin and varargout let wrong counts reach the
// checks below, which name the function (Scilab's own checks do not).
function [t, varargout] = sono_devicetable(varargin)
    if argn(2) > 0 then
        error(77, msprintf("%s: Wrong number of input arguments: %d expected.", "sono_devicetable", 0));
    end
    if argn(1) > 1 then
        error(78, msprintf("%s: Wrong number of output arguments: %d to %d expected.", "sono_devicetable", 0, 1));
    end
    [names, rates, inputs, outputs, lowin, lowout, highin, highout, hostapis] = pa_deviceinfo();
    t = sono_devicetable_format(names, rates, inputs, outputs, lowin, lowout, ..
                                pa_defaultinputdeviceid(), pa_defaultoutputdeviceid(), hostapis);
endfunction
