// Loads the sono toolbox into Scilab:  exec("<toolbox>/loader.sce", -1)
//
// Works from any working directory, and again in the same session (the
// commands are registered anew). A build folder other than <toolbox>/build/lib
// can be named beforehand:  sono_libdir = "<folder>"; exec("<toolbox>/loader.sce", -1)
exec(get_absolute_file_path("loader.sce") + "etc" + filesep() + "sono.start", -1);
