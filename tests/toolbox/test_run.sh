#!/usr/bin/env bash
# Runs the toolbox's tests/unit_tests/*.tst with Scilab's own test_run, each
# test in a fresh `scilab -nwni` after the toolbox's loader, as a Scilab user
# or ATOMS would run them. Fails when any test fails.
#   usage: test_run.sh SCILAB TOOLBOX_ROOT LIBRARY_DIR [TEST_NAME ...]
# test_run's loader call names no library folder, so the loader takes
# <toolbox>/build/lib; for another build folder the toolbox is staged in a
# scratch folder of links whose build/lib is that folder.
set -u
scilab=$1
root=$(cd "$2" && pwd -P)
libdir=$(cd "$3" && pwd -P)
shift 3
export JACK_NO_START_SERVER=1
# The build's programs, beside its libraries (tests run some of them).
export SONO_TEST_BIN=${SONO_TEST_BIN:-$(dirname "$libdir")/bin}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
toolbox=$root
if [ "$libdir" != "$root/build/lib" ]; then
    toolbox=$scratch/sono
    mkdir -p "$toolbox/build"
    for entry in "$root"/*; do
        [ "$(basename "$entry")" = build ] || ln -s "$entry" "$toolbox/"
    done
    ln -s "$libdir" "$toolbox/build/lib"
fi
names=""
for name in "$@"; do
    names="$names \"$name\""
done
[ -n "$names" ] && names="[$names]" || names="[]"
# test_run prints one line per test and, with show_error, the end of a failed
# test's output, but not the error itself. Each failed test is named again at
# the end with test_run's reason and the end of its diary, where the error
# is. test_run's result decides the exit status.
cat >"$scratch/run.sce" <<SCE
ok = test_run("$toolbox", $names, ["no_check_error_output", "show_error"], "$scratch/results.xml");
if ~ok then
    doc = xmlRead("$scratch/results.xml");
    failed = xmlXPath(doc, "//testcase[failure]");
    for k = 1:size(failed, "*")
        name = failed(k).attributes.name;
        mprintf("\n   %s failed: %s\n", name, failed(k).children(1).attributes.type);
        diary = TMPDIR + "/" + name + ".dia.tmp";
        if isfile(diary) then
            text = mgetl(diary);
            text = text(text <> "");
            mprintf("     %s\n", text(max(1, size(text, "*") - 14):\$));
        end
    end
    xmlDelete(doc);
end
exit(bool2s(~ok));
SCE
"$scilab" -nwni -nb -quit -f "$scratch/run.sce" </dev/null
