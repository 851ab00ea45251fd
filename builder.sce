// Builds the sono toolbox:  exec("<toolbox>/builder.sce", -1)
//
// The shared libraries are built by the toolbox's CMake project into
// <toolbox>/build (cmake and a C++ compiler, PortAudio's and Scilab's
// development files are needed: on Debian, portaudio19-dev, scilab-include,
// cmake, g++, pkg-config). Then the toolbox's Scilab functions are compiled,
// and the help pages where a Scilab with Java is found. Load it afterwards with
// exec("<toolbox>/loader.sce", -1).

function sono_build_toolbox()
    root = get_absolute_file_path("builder.sce");
    build = root + "build";

    [found, status] = unix_g("command -v cmake");
    if status <> 0 then
        error("sono: cmake was not found; install CMake (on Debian: apt-get install cmake) and run the builder again.");
    end

    // A first configuration builds only what the toolbox ships; an existing
    // build folder keeps the options it was configured with.
    options = "";
    if ~isfile(build + "/CMakeCache.txt") then
        options = " -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSONO_BENCHMARKS=OFF";
    end
    steps = ["configure", "cmake -S """ + root + """ -B """ + build + """" + options
             "build",     "cmake --build """ + build + """ -j" + string(max(1, sono_build_jobs()))];
    for i = 1:size(steps, 1)
        // The shell prints the step, so that it comes before cmake's messages.
        status = host("echo ''sono: " + steps(i, 1) + "''; " + steps(i, 2) + " 2>&1");
        if status <> 0 then
            error(msprintf("sono: the build failed at the %s step (cmake exited with status %d); see the messages above.", ..
                           steps(i, 1), status));
        end
    end

    if isdir(root + "macros") then
        mprintf("sono: compiling the Scilab functions in %s\n", root + "macros");
        genlib("sonolib", root + "macros", %t);
    end

    if isdir(root + "help/en_US") then
        sono_build_help(root);
    end
    mprintf("sono: built; load it with exec(""%s"", -1)\n", root + "loader.sce");
endfunction

// Help pages need Java (xmltojar): built here in a Scilab with Java, else by
// a headless full Scilab where one is installed (scilab-cli has no Java).
function sono_build_help(root)
    script = root + "help/builder_help.sce";
    if with_module("helptools") & getscilabmode() <> "NWNI" then
        mprintf("sono: building the help pages\n");
        exec(script, -1);
        return;
    end
    [found, status] = unix_g("command -v scilab");
    if status <> 0 then
        mprintf("sono: the help pages need a Scilab with Java (on Debian: apt-get install scilab); not built\n");
        return;
    end
    mprintf("sono: building the help pages in a headless Scilab\n");
    log = TMPDIR + "/sono_help_build.log";
    status = host("sh """ + root + "help/build_headless.sh"" """ + log + """");
    // Java's own chatter (its options, the graphics it cannot have headless) is left out.
    said = mgetl(log);
    said([grep(said, ["Picked up _JAVA_OPTIONS", "GLException"]), grep(said, "/^\s*\[\d+\]: /", "r")]) = [];
    said(said == "") = [];
    if said <> [] then
        mprintf("%s\n", said);
    end
    if status <> 0 then
        error(msprintf("sono: the help pages could not be built (Scilab exited with status %d); see the messages above.", status));
    end
endfunction

function n = sono_build_jobs()
    [text, status] = unix_g("nproc");
    n = 1;
    if status == 0 then
        n = strtod(text(1));
        if isnan(n) then
            n = 1;
        end
    end
endfunction

sono_build_toolbox();
clear sono_build_toolbox sono_build_help sono_build_jobs;
