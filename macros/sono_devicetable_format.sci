// The table of sono_devicetable, from pa_deviceinfo's first six outputs,
// the default input and output device numbers and, when given, the host API
// names (pa_deviceinfo's ninth output), shown in a column after the names.
//   t = sono_devicetable_format(names, rates, inputs, outputs, lowin, lowout, defaultin, defaultout [, hostapis])
function t = sono_devicetable_format(names, rates, inputs, outputs, lowin, lowout, defaultin, defaultout, hostapis)
    n = size(names, "*");
    if n == 0 then
        t = "No sound devices.";
        return;
    end
    width = max([length("name"); length(names(:))]);
    // The host API column, or nothing: "%s" of "" adds no text.
    apiformat = "%s";
    apihead = "";
    apis = emptystr(n, 1);
    if argn(2) >= 9 then
        apiwidth = max([length("host API"); length(hostapis(:))]);
        apiformat = "%-" + string(apiwidth) + "s  ";
        apihead = "host API";
        apis = hostapis(:);
    end
    t = msprintf("%3s  %-" + string(width) + "s  " + apiformat + "%3s  %3s  %8s  %10s  %10s  %s", ..
                 "#", "name", apihead, "in", "out", "rate/Hz", "low in/ms", "low out/ms", "default");
    for r = 1:n
        device = r - 1;
        mark = [];
        if device == defaultin then
            mark = [mark, "input"];
        end
        if device == defaultout then
            mark = [mark, "output"];
        end
        marks = "";
        if mark <> [] then
            marks = strcat(mark, ", ");
        end
        t = [t; msprintf("%3d  %-" + string(width) + "s  " + apiformat + "%3d  %3d  %8.0f  %10s  %10s  %s", ..
                         device, names(r), apis(r), double(inputs(r)), double(outputs(r)), rates(r), ..
                         sono_devicetable_ms(lowin(r)), sono_devicetable_ms(lowout(r)), marks)];
    end
    // Rows without a mark end in blanks.
    t = strsubst(t, "/\s+$/", "", "r");
endfunction

// A latency in milliseconds; PortAudio's -1 (no such direction) shows as "-".
function s = sono_devicetable_ms(seconds)
    if seconds < 0 then
        s = "-";
    else
        s = msprintf("%.1f", 1000 * seconds);
    end
endfunction
