// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// builder.sce on scratch toolboxes (the real one is built by CMake before the
// tests run): a failed configuration or build stops it with one sentence; a
// good build configures build/ for what the toolbox ships and compiles the
// Scilab functions.

[root, libdir] = sono_toolboxpath();

function dir = sono_test_scratch(name, cmake)
    dir = TMPDIR + "/" + name + "/";
    mkdir(dir);
    copyfile(root + "builder.sce", dir);
    mputl(["cmake_minimum_required(VERSION 3.18)"; "project(scratch NONE)"; cmake], dir + "CMakeLists.txt");
endfunction

// step, CMake text, cmake's exit status (the build step's is make's)
cases = [
    "configure", "message(FATAL_ERROR ""broken on purpose"")",    "1"
    "build",     "add_custom_target(broken ALL COMMAND false)", "2"
    ];
for i = 1:size(cases, 1)
    dir = sono_test_scratch("fails_" + cases(i, 1), cases(i, 2));
    assert_checkerror("exec(dir + ""builder.sce"", -1)", ..
        "sono: the build failed at the " + cases(i, 1) + " step (cmake exited with status " + cases(i, 3) + "); see the messages above.");
end

dir = sono_test_scratch("good", "add_custom_target(made ALL COMMAND ${CMAKE_COMMAND} -E touch made)");
mkdir(dir + "macros");
mputl(["function r = scratch_answer()"; "r = 42;"; "endfunction"], dir + "macros/scratch_answer.sci");
exec(dir + "builder.sce", -1);
assert_checktrue(isfile(dir + "build/made"));
assert_checktrue(isfile(dir + "macros/lib"));
assert_checktrue(isfile(dir + "macros/scratch_answer.bin"));
cache = mgetl(dir + "build/CMakeCache.txt");
assert_checktrue(grep(cache, "/^BUILD_TESTING:.*=OFF$/", "r") <> []);
// Again: the existing build folder keeps its configuration.
exec(dir + "builder.sce", -1);

// Without cmake on the PATH.
path = getenv("PATH");
setenv("PATH", TMPDIR + "/nothing-here");
r = execstr("exec(dir + ""builder.sce"", -1)", "errcatch");
message = lasterror();
setenv("PATH", path);
assert_checkequal(r, 10000);
assert_checkequal(message, "sono: cmake was not found; install CMake (on Debian: apt-get install cmake) and run the builder again.");

// The help pages, built by a headless full Scilab where one is installed
// (scilab-cli, which runs the tests, has no Java): a page that does not parse
// stops the builder, which Scilab's own help builder does not do.
[found, status] = unix_g("command -v scilab");
if status == 0 then
    dir = sono_test_scratch("help", "");
    mkdir(dir + "help/en_US");
    copyfile(root + "help/builder_help.sce", dir + "help");
    copyfile(root + "help/build_headless.sh", dir + "help");
    copyfile(root + "help/en_US/pa_getversion.xml", dir + "help/en_US");
    exec(dir + "builder.sce", -1);
    assert_checktrue(isfile(dir + "jar/scilab_en_US_help.jar"));
    pages = unix_g("unzip -l """ + dir + "jar/scilab_en_US_help.jar""");
    assert_checktrue(grep(pages, "/scilab_en_US_help\/pa_getversion\.html$/", "r") <> []);

    broken = mgetl(root + "help/en_US/pa_getversiontext.xml");
    broken($) = [];   // the closing tag of the page
    mputl(broken, dir + "help/en_US/pa_getversiontext.xml");
    r = execstr("exec(dir + ""builder.sce"", -1)", "errcatch");
    message = lasterror();
    assert_checkequal(r, 10000);
    assert_checktrue(strindex(message, "sono: the help pages could not be built (Scilab exited with status") == 1);
    assert_checkfalse(isfile(dir + "jar/scilab_en_US_help.jar"));
    // In the headless Scilab itself, the sentence names the page.
    said = mgetl(TMPDIR + "/sono_help_build.log");
    assert_checktrue(grep(said, "sono: the help page " + dir + "help/en_US/pa_getversiontext.xml does not parse") <> []);
end
