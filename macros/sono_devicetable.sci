// The sound devices that PortAudio sees, as a readable table: device number,
// name, host API, maximum input and output channels, default sample rate, default low
// input and output latencies, and a mark on the default input and output
// devices. Returns the table as a column of text lines:
//   mprintf("%s\n", sono_devicetable())
// The device numbers are those that pa_playwav and pa_recordwav take.
function t = sono_devicetable()
    [names, rates, inputs, outputs, lowin, lowout, highin, highout, hostapis] = pa_deviceinfo();
    t = sono_devicetable_format(names, rates, inputs, outputs, lowin, lowout, ..
                                pa_defaultinputdeviceid(), pa_defaultoutputdeviceid(), hostapis);
endfunction
