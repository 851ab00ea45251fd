// Where the loaded toolbox is: its folder and the folder of the shared
// libraries that the loader linked, both ending in a slash, and the commands
// that it registered.
//   [root, libdir, commands] = sono_toolboxpath()
function [root, libdir, commands] = sono_toolboxpath()
    global sono_toolbox_location sono_toolbox_commands;
    if typeof(sono_toolbox_location) <> "string" | size(sono_toolbox_location, "*") <> 2 then
        // An installed toolbox loads through ATOMS, a built one through its loader.
        installed = %f;
        try
            installed = atomsIsInstalled("sono");
        catch
        end
        if installed then
            error(msprintf("%s: The toolbox is not loaded; run atomsLoad(""sono"").", "sono_toolboxpath"));
        end
        error(msprintf("%s: The toolbox is not loaded; run exec(""<toolbox>/loader.sce"", -1).", "sono_toolboxpath"));
    end
    root = sono_toolbox_location(1);
    libdir = sono_toolbox_location(2);
    commands = sono_toolbox_commands;
endfunction
