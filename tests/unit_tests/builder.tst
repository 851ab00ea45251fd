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
