// Loads the sono toolbox into Scilab: exec("<toolbox>/loader.sce", -1)
function sono_load_toolbox()
    root = get_absolute_file_path("loader.sce");
    // A build folder other than the default one can be named beforehand:
    // sono_libdir = "/path/to/build/lib"; exec loader.sce
    if exists("sono_libdir") then
        libdir = sono_libdir + "/";
    else
        libdir = root + "build/lib/";
    end
    gateway = libdir + "libsonogate.so";
    if ~isfile(gateway) then
        error(msprintf("sono: the toolbox is not built; run exec(""%s"") first.", root + "builder.sce"));
    end
    names = ["pa_deviceinfo", "pa_playwav", "pa_defaultinputdeviceid", ..
             "pa_defaultoutputdeviceid", "pa_getversiontext", "pa_getversion", ..
             "pa_recordwav", "pa_getdevicecount"];
    addinter(gateway, "sonogate", names);
endfunction
sono_load_toolbox();
clear sono_load_toolbox;
