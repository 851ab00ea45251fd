// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Loading the toolbox as a user does: again in the same session, after
// ulink(), after etc/sono.quit, from another working folder; and the one
// sentence that a user gets when the toolbox is not built or a library that
// it needs cannot be found.

[root, libdir, commands] = sono_toolboxpath();
// The loader registers every command that gateway/commands.def lists.
assert_checkequal(commands(1:2), ["pa_deviceinfo", "pa_playwav"]);
assert_checktrue(size(commands, "*") >= 8);
functions = ["sono_virtualdevice", "sono_virtualdevice_input", "sono_virtualdevice_played", ..
             "sono_devicetable", "sono_toolboxpath"];

function sono_test_check_loaded(commands, functions)
    for c = [commands, functions]
        assert_checktrue(exists(c) == 1);
    end
    assert_checkequal(pa_getversion(), 1246720);
    assert_checktrue(c_link("sonogate"));
endfunction

// Loads from here (at the test's top level: what the loader defines lands in
// the scope it runs in, as for any Scilab script).
load_cmd = "sono_libdir = libdir; exec(root + ""loader.sce"", -1); clear sono_libdir;";

// Loaded by the test runner.
sono_test_check_loaded(commands, functions);

// Loading again replaces the link: every command works, and one ulink of
// that link leaves none behind.
execstr(load_cmd);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);
[linked, id] = c_link("sonogate");
ulink(id);
assert_checkequal(c_link("sonogate"), %f);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);

// After ulink() the commands still work (the gateway stays mapped), and
// loading again registers them anew.
ulink();
assert_checkequal(pa_getversion(), 1246720);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);

// etc/sono.quit removes the commands and functions; loading again brings
// them back.
exec(root + "etc/sono.quit", -1);
for c = [commands, functions]
    assert_checkequal(exists(c), 0);
end
assert_checkequal(c_link("sonogate"), %f);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);

// From another working folder, by a relative path too.
here = pwd();
cd(TMPDIR);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);
cd(root + "tests");
sono_libdir = libdir; exec("../loader.sce", -1); clear sono_libdir;
sono_test_check_loaded(commands, functions);
[r, l] = sono_toolboxpath();
assert_checkequal(r, root);
cd(here);

// A toolbox never built: a copy of the Scilab side without a build folder.
unbuilt = TMPDIR + "/unbuilt/";
mkdir(unbuilt + "etc");
copyfile(root + "loader.sce", unbuilt);
copyfile(root + "etc/sono.start", unbuilt + "etc");
assert_checkerror("exec(unbuilt + ""loader.sce"", -1)", ..
    "sono: the toolbox is not built; run exec(""" + unbuilt + "builder.sce"") first.");

// A folder of built libraries whose PortAudio dependency cannot be resolved:
// the copy of libsonocore names a version of PortAudio that does not exist.
function dir = sono_test_copy_libs(libdir, name)
    dir = TMPDIR + "/" + name + "/";
    mkdir(dir);
    assert_checkequal(unix("cp -a """ + libdir + """libsono*.so* """ + dir + """"), 0);
endfunction
noportaudio = sono_test_copy_libs(libdir, "noportaudio");
assert_checkequal(unix("cd """ + noportaudio + """ && sed -i s/libportaudio\\.so\\.2/libportaudio.so.9/ libsonocore.so.0.*"), 0);
assert_checktrue(grep(unix_g("ldd """ + noportaudio + "libsonogate.so"""), "libportaudio.so.9 => not found") <> []);
assert_checkerror("sono_libdir = noportaudio; exec(root + ""loader.sce"", -1)", ..
    "sono: the PortAudio library libportaudio.so.9 cannot be found; install PortAudio (on Debian: apt-get install libportaudio2) and load the toolbox again.");
// The failed load leaves the earlier one in place.
sono_test_check_loaded(commands, functions);

// Any other library that cannot be found: the copy of libsonogate names a
// libsonocore that does not exist.
nocore = sono_test_copy_libs(libdir, "nocore");
assert_checkequal(unix("cd """ + nocore + """ && sed -i s/libsonocore\.so\.0/libsonocorX.so.0/ libsonogate.so.0.*"), 0);
assert_checkerror("sono_libdir = nocore; exec(root + ""loader.sce"", -1)", ..
    "sono: the library libsonocorX.so.0 that the toolbox needs cannot be found; run exec(""" + root + "builder.sce"") to rebuild the toolbox.");
sono_test_check_loaded(commands, functions);
