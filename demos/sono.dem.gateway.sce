// The toolbox's demos, for Scilab's demo browser (add_demo) and for exec.
function subdemolist = sono_demo_gateway()
    demopath = get_absolute_file_path("sono.dem.gateway.sce");
    subdemolist = ["Devices, a tone played, a second recorded", "sono_tour.dem.sce"
                   "Play and record at once: a chirp and its echo", "sono_playrec.dem.sce"
                   "Block stream: a level meter of the input", "sono_levelmeter.dem.sce"
                   "Block stream: a gapless sequence of stimuli", "sono_sequence.dem.sce"
                   "Two streams at once: a masking noise and stimuli", "sono_streams.dem.sce"
                   "Stimuli at exact frames in a masking noise", "sono_masking.dem.sce"];
    subdemolist(:, 2) = demopath + subdemolist(:, 2);
endfunction

subdemolist = sono_demo_gateway();
clear sono_demo_gateway;
