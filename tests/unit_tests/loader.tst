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

// etc/sono.quit removes the commands and functions, their helpers too, and
// the toolbox's location; loading again brings them back.
exec(root + "etc/sono.quit", -1);
for c = [commands, functions, "sono_devicetable_format", "sono_devicetable_ms", "sono_virtualdevice_write", "sonolib"]
    assert_checkequal(exists(c), 0);
end
assert_checkequal(isglobal("sono_toolbox_location"), %f);
assert_checkequal(isglobal("sono_toolbox_commands"), %f);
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

// What the messages below tell to do: build a checkout again, install an
// installed toolbox (no builder, its libraries in lib/) again.
if isfile(root + "builder.sce") then
    remedy = "run exec(""" + root + "builder.sce"") to rebuild the toolbox";
else
    [machine, status] = unix_g("uname -m");
    platform = strsubst(strsubst(machine(1), "x86_64", "x64"), "aarch64", "arm64");
    remedy = "install the toolbox again from its archive for linux_" + platform + " (atomsRemove(""sono""), then atomsInstall)";
end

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

// Likewise for libsndfile, which reads and writes the sound files: the copy
// of libsonocore names a version of it that does not exist.
nosndfile = sono_test_copy_libs(libdir, "nosndfile");
assert_checkequal(unix("cd """ + nosndfile + """ && sed -i s/libsndfile\\.so\\.1/libsndfile.so.9/ libsonocore.so.0.*"), 0);
assert_checktrue(grep(unix_g("ldd """ + nosndfile + "libsonogate.so"""), "libsndfile.so.9 => not found") <> []);
assert_checkerror("sono_libdir = nosndfile; exec(root + ""loader.sce"", -1)", ..
    "sono: the libsndfile library libsndfile.so.9 cannot be found; install libsndfile (on Debian: apt-get install libsndfile1) and load the toolbox again.");
sono_test_check_loaded(commands, functions);

// Any other library that cannot be found: the copy of libsonogate names a
// libsonocore that does not exist.
nocore = sono_test_copy_libs(libdir, "nocore");
assert_checkequal(unix("cd """ + nocore + """ && sed -i s/libsonocore\.so\.0/libsonocorX.so.0/ libsonogate.so.0.*"), 0);
assert_checkerror("sono_libdir = nocore; exec(root + ""loader.sce"", -1)", ..
    "sono: the library libsonocorX.so.0 that the toolbox needs cannot be found; " + remedy + ".");
sono_test_check_loaded(commands, functions);

// A damaged library (a truncated copy, as an interrupted build or copy
// leaves it) is never linked: mapping it can crash Scilab.
for name = ["libsonogate", "libsonocore"]
    damaged = sono_test_copy_libs(libdir, "damaged_" + name);
    assert_checkequal(unix("cd """ + damaged + """ && truncate -s 9000 " + name + ".so.0.*"), 0);
    assert_checkerror("sono_libdir = damaged; exec(root + ""loader.sce"", -1)", ..
        "sono: the dynamic loader cannot read " + damaged + "libsonogate.so or a library that it needs (the build is damaged); " + remedy + ".");
    sono_test_check_loaded(commands, functions);
end

// Libraries built for another processor (as the archive of another platform
// holds them): the machine of the ELF header is named, and nothing is linked.
foreign = sono_test_copy_libs(libdir, "foreign");
[machine, status] = unix_g("uname -m");
other = ["aarch64", "183"];
if machine(1) == "aarch64" then
    other = ["x86_64", "62"];
end
[gate, status] = unix_g("readlink -f """ + foreign + "libsonogate.so""");
fd = mopen(gate, "r+b");
mseek(18, fd);
mput(strtod(other(2)), "us", fd);
mclose(fd);
assert_checkerror("sono_libdir = foreign; exec(root + ""loader.sce"", -1)", ..
    "sono: " + foreign + "libsonogate.so is built for " + other(1) + " and this machine is " + machine(1) + "; " + remedy + ".");
sono_test_check_loaded(commands, functions);

// Where the builder has made the help pages (a jar), the loader adds the
// toolbox's help chapter, once however often it runs, and sono.quit removes it.
helped = TMPDIR + "/helped/";
mkdir(helped + "jar");
mkdir(helped + "gateway");
copyfile(root + "gateway/commands.def", helped + "gateway");
copyfile(root + "etc", helped + "etc");
copyfile(root + "macros", helped + "macros");
copyfile(root + "loader.sce", helped);
mkdir(helped + "gateway");
copyfile(root + "gateway/commands.def", helped + "gateway");
mputl("", helped + "jar/scilab_en_US_help.jar");
global %helps;
function n = sono_test_chapters()
    global %helps;
    n = 0;
    if %helps <> [] then
        n = size(find(%helps(:, 2) == "sono"), "*");
    end
endfunction
load_helped = "sono_libdir = libdir; exec(helped + ""loader.sce"", -1); clear sono_libdir;";
execstr(load_helped);
execstr(load_helped);
assert_checkequal(sono_test_chapters(), 1);
assert_checkequal(%helps(find(%helps(:, 2) == "sono"), 1), helped + "jar");
exec(helped + "etc/sono.quit", -1);
assert_checkequal(sono_test_chapters(), 0);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);

// After predef("all") (test_run runs it before every test) the toolbox's
// names are protected: loading again and unloading still work.
predef("all");
execstr(load_cmd);
sono_test_check_loaded(commands, functions);
[protected_root, protected_libdir] = sono_toolboxpath();
assert_checkequal([protected_root, protected_libdir], [root, libdir]);
exec(root + "etc/sono.quit", -1);
for c = [commands, functions]
    assert_checkequal(exists(c), 0);
end
execstr(load_cmd);
sono_test_check_loaded(commands, functions);

// sono.quit relies on none of the toolbox's Scilab functions. In a session
// as Scilab starts it, Scilab's own libraries are protected (predef) and the
// toolbox's functions are not: a clear removes them, and every variable
// that is not protected, but leaves the commands and a running stream.
// sono.quit then still stops the stream, turns the virtual device off,
// unlinks the gateway and removes every command and function; run again,
// it finds nothing to do. The test's own names are protected here, as
// Scilab's are, so that they outlive the clear.
exec(root + "etc/sono.quit", -1);
none = root + "tests/alsa/no_devices.conf";
all_functions = [functions, "sono_looplatency", "sono_devicetable_format", "sonolib"];
function sono_test_check_unloaded(commands, functions, none)
    for c = [commands, functions]
        assert_checkequal(exists(c), 0);
    end
    assert_checkequal(c_link("sonogate"), %f);
    assert_checkequal(getenv("ALSA_CONFIG_PATH"), none);
    globals = who("global");
    for g = ["sono_toolbox_location", "sono_toolbox_commands", "sono_virtualdevice_saved"]
        assert_checkfalse(or(globals == g));
    end
endfunction
predef("all");
execstr(load_cmd);
assert_checkfalse(or(predef("names") == "sonolib"));
setenv("ALSA_CONFIG_PATH", none);
sono_virtualdevice("on");
pa_play(zeros(1e7, 1), 44100);
clear
assert_checkequal(exists("sono_toolboxpath"), 0);
assert_checkequal(exists("pa_play"), 1);
exec(root + "etc/sono.quit", -1);
sono_test_check_unloaded(commands, all_functions, none);
exec(root + "etc/sono.quit", -1);
sono_test_check_unloaded(commands, all_functions, none);

// Loading again works, and finds no stream left behind.
execstr(load_cmd);
sono_test_check_loaded(commands, functions);
assert_checkequal(pa_status(), %f);
assert_checkequal(pa_wait(), []);

// Without the toolbox's globals too, the commands come from the
// gateway/commands.def beside sono.quit, the functions from its macros/.
clearglobal sono_toolbox_location sono_toolbox_commands;
exec(root + "etc/sono.quit", -1);
sono_test_check_unloaded(commands, all_functions, none);
execstr(load_cmd);
sono_test_check_loaded(commands, functions);
