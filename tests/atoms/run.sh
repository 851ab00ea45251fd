#!/usr/bin/env bash
# The toolbox as a user installs it with ATOMS, offline, from its binary
# archive (scripts/package), in the full Scilab without a display: installed
# into a private SCIHOME (a HOME of its own), then in new Scilab sessions:
# atomsLoad defines every command of gateway/commands.def, the help chapter
# and the demos are registered, autoload loads it, atomsTest("sono") passes;
# a damaged archive, the archive of another platform and a second install of
# the same version each leave a message and the installed toolbox working;
# atomsRemove takes it all away. The first session runs the README's
# installation lines as they are written there (its <toolbox> and <version>
# filled in). The installed side runs on a copy of the archive, from another
# working folder, on a PATH without the build tools, with the checkout hidden
# and no network (only a loopback that is down) where private mount and
# network namespaces can be had (root, or unprivileged user namespaces),
# which also gives the JACK servers of the tests a /dev/shm of their own.
#   usage: tests/atoms/run.sh [BUILD_DIR]
set -euo pipefail

if [ "${1:-}" != --installed ]; then
    root=$(cd "$(dirname "$0")/../.." && pwd -P)
    build=${1:-$root/build}
    # Scratch space outside the checkout, which the installed side hides.
    base=${TMPDIR:-/tmp}
    case "$(cd "$base" && pwd -P)/" in
        "$root"/*) base=/tmp ;;
    esac
    scratch=$(mktemp -d "$base/sono-atoms.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/archive" "$scratch/work"
    echo "== packaging"
    start=$SECONDS
    archive=$("$root/scripts/package" -b "$build" "$scratch/archive" | tail -n 1)
    echo "   $(basename "$archive") in $((SECONDS - start)) s"
    "$root/tests/toolbox/command_names.sh" "$root" >"$scratch/commands"
    sed -n 's/^Version:[[:space:]]*\([0-9][0-9.]*\)[[:space:]]*$/\1/p' "$root/DESCRIPTION" >"$scratch/version"
    cp "$0" "$scratch/run.sh"
    # The README's installation lines, taken from it before the checkout is hidden.
    python3 "$root/tests/examples/extract.py" install "$root/README.md" >"$scratch/readme_install.raw"

    # A PATH of everything on this one but the build tools.
    mkdir "$scratch/path"
    IFS=: read -r -a dirs <<<"$PATH"
    for dir in "${dirs[@]}"; do
        [ -d "$dir" ] || continue
        for tool in "$dir"/*; do
            name=$(basename "$tool")
            [ -x "$tool" ] && [ ! -d "$tool" ] && [ ! -e "$scratch/path/$name" ] || continue
            case $name in
                cc | c++ | c89 | c99 | cpp | gcc | g++ | gcc-* | g++-* | cpp-* | *-gcc | *-g++ | *-gcc-* | *-g++-* | \
                    clang | clang++ | clang-* | clang++-* | ld | ld.* | *-ld | *-ld.* | as | *-as | \
                    cmake | ctest | cpack | ccmake | make | gmake | *-make | pkg-config | pkgconf | *-pkg-config)
                    continue ;;
            esac
            ln -s "$tool" "$scratch/path/$name"
        done
    done

    # The installed side: the checkout out of sight, the build tools made
    # unusable (an empty file that cannot run over each; Scilab puts
    # /usr/bin on the PATH of its sessions itself), a /dev/shm of its own
    # and no network, in private mount and network namespaces where they
    # can be had.
    : >"$scratch/not-here"
    SONO_ATOMS_EMPTY=$scratch/not-here
    SONO_ATOMS_MASK=$(for tool in cc c++ gcc g++ cpp clang clang++ cmake ctest cpack make gmake pkg-config pkgconf; do
        path=$(command -v "$tool" 2>/dev/null) && readlink -f "$path"
    done | sort -u | tr '\n' ' ')
    export SONO_ATOMS_EMPTY SONO_ATOMS_MASK
    hide='mount -t tmpfs -o mode=1777 tmpfs /dev/shm &&
        for tool in $SONO_ATOMS_MASK; do mount --bind "$SONO_ATOMS_EMPTY" "$tool" || exit 1; done &&
        mount -t tmpfs -o mode=0700 tmpfs "$1" && shift && exec "$@"'
    status=0
    for way in "unshare -m -n --propagation private" "unshare -r -m -n --propagation private"; do
        if $way sh -c "$hide" sh "$scratch/work" true 2>/dev/null; then
            $way sh -c "$hide" sh "$root" env SONO_ATOMS_HIDDEN="$root" \
                bash "$scratch/run.sh" --installed "$scratch" "$archive" || status=$?
            exit $status
        fi
    done
    echo "   (no private mount and network namespaces here: the checkout stays visible, the network reachable, and JACK registers in the system's /dev/shm)"
    bash "$scratch/run.sh" --installed "$scratch" "$archive" || status=$?
    exit $status
fi

# --- The installed side -------------------------------------------------------
scratch=$2
archive_built=$3
version=$(cat "$scratch/version")
cd "$scratch/work"
masked=0
if [ -n "${SONO_ATOMS_HIDDEN:-}" ]; then
    [ -z "$(ls -A "$SONO_ATOMS_HIDDEN")" ] || { echo "FAIL the checkout is not hidden"; exit 1; }
    echo "   the checkout is hidden, the build tools cannot run, no network; JACK registers in a /dev/shm of this run's own"
    masked=1
fi
# Only what a user's session has: a HOME (so a SCIHOME) of its own, no
# display, no variable of the project's test runners.
clean_env=(env -i "PATH=$scratch/path" "HOME=$scratch/home" "TMPDIR=$scratch/tmp" "LANG=C.UTF-8" "SONO_ATOMS_MASKED=$masked"
    SCI_DISABLE_TK=1 SCI_JAVA_ENABLE_HEADLESS=1 JACK_NO_START_SERVER=1 "ALSA_CONFIG_PATH=$scratch/no_devices.conf")
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/home-foreign"
for tool in cc c++ gcc g++ cmake make pkg-config; do
    if "${clean_env[@]}" sh -c "command -v $tool" >/dev/null; then
        echo "FAIL $tool is on the PATH of the installed side"
        exit 1
    fi
done
echo "   PATH without cc, c++, gcc, g++, cmake, make, pkg-config"

# The archives: the package, copied away from the build into a folder laid
# out as the README's lines name it (<toolbox>/build/), and three bad ones.
mkdir -p "$scratch/archives" "$scratch/toolbox/build"
archive=$scratch/toolbox/build/$(basename "$archive_built")
cp "$archive_built" "$archive"
rm -rf "$scratch/archive"
tar -xzf "$archive" -C "$scratch" sono/tests/alsa/no_devices.conf
mv "$scratch/sono/tests/alsa/no_devices.conf" "$scratch/no_devices.conf"
rm -rf "$scratch/sono"
damaged=$scratch/archives/damaged/$(basename "$archive")
mkdir -p "$(dirname "$damaged")"
head -c $(($(stat -c %s "$archive") / 2)) "$archive" >"$damaged"
# Another platform's: the libraries' ELF machine says another processor.
case $(uname -m) in
    aarch64) other=x64 machine='\076' ;;
    *) other=arm64 machine='\267' ;;
esac
foreign=$scratch/archives/sono_$version-1.bin.linux_$other.tar.gz
mkdir "$scratch/foreign"
tar -xzf "$archive" -C "$scratch/foreign"
for library in "$scratch"/foreign/sono/lib/*.so.*.*.*; do
    printf "$machine\\000" | dd of="$library" bs=1 seek=18 conv=notrunc status=none
done
tar -C "$scratch/foreign" -czf "$foreign" sono
rm -rf "$scratch/foreign"

# The README's installation lines as a user types them: its placeholders
# filled in (and the platform of the archive, where it is not linux_x64).
platform=${archive##*.bin.}
platform=${platform%.tar.gz}
sed -e "s|<toolbox>|$scratch/toolbox|g" -e "s|<version>|$version|g" -e "s|\.bin\.linux_x64\.|.bin.$platform.|g" \
    "$scratch/readme_install.raw" >"$scratch/readme_install"
if ! grep -q "^atomsInstall(\"$archive\", \"user\")" "$scratch/readme_install"; then
    echo "FAIL the README's installation lines do not install the archive:"
    sed 's/^/    /' "$scratch/readme_install.raw"
    exit 1
fi

# The checks that every session starts with: SCIHOME is the private one, and
# check() prints one line per check and remembers a failure.
cat >"$scratch/prelude.sce" <<'SCE'
if strindex(SCIHOME, getenv("HOME")) <> 1 then
    mprintf("FAIL SCIHOME %s is not under the private HOME %s\n", SCIHOME, getenv("HOME"));
    exit(3);
end
global sono_atoms_failed;
sono_atoms_failed = %f;
function check(ok, what)
    global sono_atoms_failed;
    if ~isempty(ok) & and(ok) then
        mprintf("   ok    %s\n", what);
    else
        mprintf("   FAIL  %s\n", what);
        sono_atoms_failed = %t;
    end
endfunction
function done()
    global sono_atoms_failed;
    exit(bool2s(sono_atoms_failed));
endfunction
atoms_folder = SCIHOME + "/atoms/";
commands = mgetl(getenv("SONO_ATOMS_COMMANDS"));
version = getenv("SONO_ATOMS_VERSION");
function ok = all_defined(names)
    ok = %t;
    for name = names'
        ok = ok & exists(name) == 1;
    end
endfunction
function ok = none_defined(names)
    ok = %t;
    for name = names'
        ok = ok & exists(name) == 0;
    end
endfunction
SCE

failures=0
# session NAME HOME [SCILAB OPTION ...] <<SCE
# Runs the Scilab code of stdin in a new headless Scilab with the prelude,
# from another working folder; passes when it exits with 0. Scilab 6.1 now
# and then never finishes starting in this mode, so a session that misses
# its deadline is started again, three tries in all. The deadline is 300 s
# (SONO_ATOMS_DEADLINE), far beyond what a session needs on a loaded
# machine, so that a hung start costs minutes, not the run; atomsTest, which
# runs every test, has 1500 s (session_deadline=... before the call). A
# session may hang after it changed its HOME (an install done, then no
# exit), so each try starts from the HOME as it was before the first.
session() {
    local name=$1 home=$2 start=$SECONDS try status before
    shift 2
    cat "$scratch/prelude.sce" - >"$scratch/$name.sce"
    echo "== $name"
    before=$scratch/home-before-$name
    rm -rf "$before"
    if [ -d "$home" ]; then cp -a "$home" "$before"; fi
    for try in 1 2 3; do
        if [ "$try" -gt 1 ]; then
            rm -rf "$home"
            if [ -d "$before" ]; then cp -a "$before" "$home"; fi
        fi
        status=0
        "${clean_env[@]}" "HOME=$home" "SONO_ATOMS_COMMANDS=$scratch/commands" "SONO_ATOMS_VERSION=$version" \
            timeout --kill-after=10 "${session_deadline:-${SONO_ATOMS_DEADLINE:-300}}" \
            scilab -nw -nb "$@" -quit -f "$scratch/$name.sce" </dev/null >"$scratch/$name.log" 2>&1 || status=$?
        [ "$status" -eq 124 ] || [ "$status" -eq 137 ] || break
        echo "   (Scilab did not finish; starting it again)"
    done
    rm -rf "$before"
    # Java's own chatter in a headless Scilab is left out.
    grep -v -e '^Picked up _JAVA_OPTIONS' -e 'GLException' -e '^ *\[[0-9]*\]: ' -e '^$' "$scratch/$name.log" || true
    if [ "$status" -eq 0 ]; then
        echo "   passed in $((SECONDS - start)) s"
    else
        echo "   FAILED (Scilab exited with $status) in $((SECONDS - start)) s"
        failures=$((failures + 1))
    fi
}
home=$scratch/home

session install "$home" <<SCE
if getenv("SONO_ATOMS_MASKED") == "1" then
    tools = "cc c++ gcc g++ cmake make pkg-config";
    check(unix("for t in " + tools + "; do command -v \$t && exit 1; done; exit 0") == 0, "Scilab finds none of " + tools);
end
check(atomsGetInstalled() == [], "nothing is installed in the private SCIHOME");
// The README's lines, one by one, as written there.
readme = mgetl("$scratch/readme_install");
for k = 1:size(readme, "*")
    mprintf("   README: %s\n", readme(k));
    status = execstr(readme(k), "errcatch");
    said = "";
    if status <> 0 then
        said = " (" + strcat(lasterror(), " ") + ")";
    end
    check(status == 0, "  runs" + said);
    if strindex(readme(k), "atomsInstall(") <> [] then
        check(atomsIsInstalled(["sono", version], "user"), "  sono " + version + " is installed in the user section");
        path = atomsGetInstalledPath(["sono", version, "user"]);
        check(isfile(path + "/loader.sce") & isfile(path + "/lib/libsonogate.so"), "  in " + path);
        check(atomsAutoloadList("user")(:, 1) == "sono", "  on the autoload list (the default of atomsInstall)");
        check(none_defined(commands), "  atomsInstall loads nothing in its own session");
    end
end
check(all_defined(commands), "after the README''s lines every command is defined");
check(pa_getversion() == 1246720, "  pa_getversion");
done();
SCE

session load "$home" -noatomsautoload <<SCE
check(none_defined(commands), "without autoload no command is defined");
atomsLoad("sono");
check(all_defined(commands), "atomsLoad(""sono"") defines the " + string(size(commands, "*")) + " commands of gateway/commands.def");
[root, libdir] = sono_toolboxpath();
mprintf("   loaded from %s, libraries in %s\n", root, libdir);
check(strindex(root, atoms_folder + "sono/") == 1 & libdir == root + "lib/", "loaded from the ATOMS folder, the libraries beside it");
check(pa_getversion() == 1246720 & strindex(pa_getversiontext(), "PortAudio V19") == 1, "pa_getversion, pa_getversiontext");
check(pa_getdevicecount() == 0, "pa_getdevicecount: no device under the ALSA configuration of the tests");
sono_virtualdevice("on");
y = [0.5 -0.25; 0.125 1.5];
pa_playwav(y, 44100);
p = sono_virtualdevice_played(2);
check(p(1:2, :) == y, "pa_playwav on the virtual device plays the matrix");
sono_virtualdevice("off");
// help: the chapter is registered with the jar whose map has the page
// (help itself opens the help browser, which needs a display).
global %helps;
chapter = %helps(%helps(:, 2) == "sono", 1);
check(size(chapter, "*") == 1, "the help chapter sono is registered");
check(chapter == root + "jar", "  from the installed jar/");
[map, status] = unix_g("unzip -p """ + chapter + "/scilab_en_US_help.jar"" scilab_en_US_help/jhelpmap.jhm");
check(status == 0 & grep(map, "target=""pa_playwav""") <> [], "  its jar maps pa_playwav to its page");
// The demos, as demo_gui lists them: the gateway registered with add_demo,
// run to give the subdemo list.
global demolist;
k = find(demolist(:, 1) == "sono");
check(size(k, "*") == 1, "the demos are registered for demo_gui");
if size(k, "*") == 1 then
    check(demolist(k, 2) == root + "demos/sono.dem.gateway.sce", "  by the installed demos/sono.dem.gateway.sce");
    exec(demolist(k, 2), -1);
    shipped = findfiles(root + "demos", "*.dem.sce");
    shipped(shipped == "sono.dem.gateway.sce") = [];
    check(size(subdemolist, 1) == size(shipped, "*") & and(isfile(subdemolist(:, 2))), ..
          "  which lists every demo it ships, each there");
    mprintf("      %s\n", subdemolist(:, 1));
end
done();
SCE

session autoload "$home" <<SCE
check(or(atomsGetLoaded()(:, 1) == "sono"), "a new session has sono loaded by autoload");
check(all_defined(commands), "every command is defined without atomsLoad");
check(pa_getversion() == 1246720, "pa_getversion");
done();
SCE

# atomsTest runs test_run, which shows no failed test's error: the end of
# what a failed test printed, and its stderr, are shown after it.
session_deadline=1500 session atomsTest "$home" <<SCE
ok = atomsTest("sono");
check(ok, "atomsTest(""sono"")");
if ~ok then
    tests = basename(listfiles(atomsGetInstalledPath(["sono", version, "user"]) + "/tests/unit_tests/*.tst"));
    for name = tests'
        res = TMPDIR + "/" + name + ".res";
        err = TMPDIR + "/" + name + ".err";
        said = [];
        if isfile(res) then
            said = mgetl(res);
        end
        if grep(said, ["of executed file", "error on test", "<--Error"]) <> [] | (isfile(err) & fileinfo(err)(1) > 0) then
            mprintf("   --- %s: the end of its output\n", name);
            said = said(said <> "");
            mprintf("      %s\n", said(max(1, size(said, "*") - 14):\$));
            if isfile(err) then
                mprintf("   --- %s: its stderr\n", name);
                mprintf("      %s\n", mgetl(err));
            end
        end
    end
end
done();
SCE

session reinstall "$home" <<SCE
atomsSetConfig("Verbose", "True");
r = atomsInstall("$archive", "user");
atomsSetConfig("Verbose", "False");
check(r == [], "a second atomsInstall of the same version installs nothing (ATOMS says so above)");
check(atomsGetInstalled()(:, 1:2) == ["sono", version], "  sono " + version + " stays installed, once");
check(all_defined(commands) & pa_getversion() == 1246720, "  and working");
done();
SCE

session damaged "$home" <<SCE
r = execstr("atomsInstall(""$damaged"", ""user"")", "errcatch");
check(r <> 0, "atomsInstall of a damaged archive fails (ATOMS says why above)");
check(atomsGetInstalled()(:, 1:2) == ["sono", version], "  sono " + version + " stays installed");
done();
SCE

if grep -q "^atomsExtract: The extraction of the archive '$damaged' has failed" "$scratch/damaged.log"; then
    echo "   ok    ATOMS says that it cannot extract the damaged archive"
else
    echo "   FAIL  ATOMS does not say that it cannot extract the damaged archive"
    failures=$((failures + 1))
fi

session foreign-over "$home" <<SCE
atomsSetConfig("Verbose", "True");
r = atomsInstall("$foreign", "user");
atomsSetConfig("Verbose", "False");
check(r == [], "the archive of another platform, same version, installs nothing over it (ATOMS says so above)");
check(atomsGetInstalled()(:, 1:2) == ["sono", version], "  sono " + version + " stays installed");
done();
SCE

session after-bad-archives "$home" <<SCE
check(all_defined(commands), "after them, a new session has every command");
check(pa_getversion() == 1246720, "  pa_getversion");
[root, libdir] = sono_toolboxpath();
check(libdir == root + "lib/" & strindex(root, atoms_folder + "sono/" + version) == 1, "  from the installed toolbox");
done();
SCE

# The other platform's archive where nothing is installed: ATOMS installs it
# (it looks at no platform); the toolbox then refuses to link its libraries
# and says why, and Scilab starts all the same.
session foreign-install "$scratch/home-foreign" <<SCE
atomsSetConfig("offLine", "True");
r = atomsInstall("$foreign", "user");
check(size(r, 1) == 1 & r(1, 1) == "sono", "ATOMS installs the archive of the other platform in another SCIHOME");
done();
SCE
session foreign-load "$scratch/home-foreign" -noatomsautoload <<SCE
r = execstr("atomsLoad(""sono"")", "errcatch");
check(r <> 0, "atomsLoad of the toolbox of the other platform fails");
check(none_defined(commands), "  no command is defined");
done();
SCE
if grep -q "sono: .*/lib/libsonogate.so is built for [a-z0-9_]* and this machine is $(uname -m); install the toolbox again from its archive for linux_" \
    "$scratch/foreign-load.log"; then
    echo "   ok    the toolbox says which processor its libraries are for"
else
    echo "   FAIL  the toolbox does not say which processor its libraries are for"
    failures=$((failures + 1))
fi
session foreign-autoload "$scratch/home-foreign" <<SCE
check(none_defined(commands), "autoload of the toolbox of the other platform defines no command, and Scilab runs");
done();
SCE
grep -q "is built for" "$scratch/foreign-autoload.log" && echo "   ok    autoload says why" ||
    { echo "   FAIL  autoload does not say why"; failures=$((failures + 1)); }

# atomsRemove of a loaded toolbox takes effect at the next start, and
# leaves the archive that ATOMS keeps of it; atomsRemove(..., %t) of one
# that is not loaded removes that too.
session remove "$home" <<SCE
check(all_defined(commands), "sono is loaded (autoload)");
atomsRemove("sono", "user");
check(all_defined(commands), "  atomsRemove(""sono"", ""user"") leaves it loaded in this session");
done();
SCE
session removed "$home" <<SCE
check(none_defined(commands), "a new session has none of its commands");
check(atomsGetInstalled() == [] & atomsAutoloadList() == [], "  nothing installed, nothing to autoload");
check(~isdir(atoms_folder + "sono"), "  its folder in SCIHOME/atoms is gone");
r = atomsInstall("$archive", "user");
check(size(r, 1) == 1 & r(1, 1) == "sono", "installed again");
atomsRemove("sono", "user", %t);
check(~atomsIsInstalled("sono") & ~isdir(atoms_folder + "sono"), "  atomsRemove(""sono"", ""user"", %t) of a toolbox not loaded removes it at once");
done();
SCE
session purged "$home" <<SCE
check(none_defined(commands), "a new session has none of its commands");
check(atomsGetInstalled() == [] & atomsAutoloadList() == [], "  nothing installed, nothing to autoload");
done();
SCE
left=$(find "$home/.Scilab" -path '*atoms*' -iname '*sono*' | head -n 5)
if [ -z "$left" ] && ! grep -rqi sono "$home"/.Scilab/*/.atoms/*.txt 2>/dev/null; then
    echo "   ok    nothing of it is left in the ATOMS folders of the private SCIHOME"
else
    echo "   FAIL  left behind: $left $(grep -rli sono "$home"/.Scilab/*/.atoms/*.txt 2>/dev/null)"
    failures=$((failures + 1))
fi

echo "atoms: $failures failed"
[ "$failures" -eq 0 ]
