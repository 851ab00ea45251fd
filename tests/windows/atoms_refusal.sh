#!/usr/bin/env bash
# The Windows x64 archive under Linux ATOMS, in the full Scilab without a
# display and in a SCIHOME of its own: ATOMS installs it (it looks at no
# platform), and the toolbox then refuses to load, naming Windows x64 and
# the archive to install; no command is defined and Scilab goes on.
#   usage: tests/windows/atoms_refusal.sh ARCHIVE
set -u
archive=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
[ -f "$archive" ] || { echo "atoms_refusal: no archive $1"; exit 1; }
command -v scilab >/dev/null || { echo "atoms_refusal: needs the full Scilab (apt-get install scilab)"; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sono-atoms-windows.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
cp "$archive" "$scratch/"
cat >"$scratch/install.sce" <<SCE
atomsSetConfig("offLine", "True");
r = atomsInstall("$scratch/$(basename "$archive")", "user");
if size(r, 1) <> 1 | r(1, 1) <> "sono" then
    mprintf("FAIL ATOMS did not install the Windows archive\n");
    exit(1);
end
mprintf("ok    ATOMS installs the Windows archive\n");
exit(0);
SCE
cat >"$scratch/load.sce" <<'SCE'
r = execstr("atomsLoad(""sono"")", "errcatch");
if r == 0 then
    mprintf("FAIL atomsLoad of the Windows archive succeeded on Linux\n");
    exit(1);
end
if exists("pa_playwav") then
    mprintf("FAIL a command is defined\n");
    exit(1);
end
mprintf("ok    atomsLoad fails and defines no command\n");
exit(0);
SCE
status=0
for step in install load; do
    env -i "PATH=$PATH" "HOME=$scratch/home" "TMPDIR=$scratch/tmp" LANG=C.UTF-8 SCI_DISABLE_TK=1 SCI_JAVA_ENABLE_HEADLESS=1 \
        JACK_NO_START_SERVER=1 timeout --kill-after=10 300 scilab -nw -nb -noatomsautoload -quit -f "$scratch/$step.sce" \
        </dev/null >"$scratch/$step.log" 2>&1 || status=1
    grep -e '^ok' -e '^FAIL' "$scratch/$step.log" || { grep -v -e '^Picked up _JAVA_OPTIONS' -e '^$' "$scratch/$step.log" | tail -n 20; status=1; }
done
if ! grep -q "holds the toolbox's libraries for Windows x64, not for this machine (linux_x64); install the toolbox again from its archive for linux_x64" \
    "$scratch/load.log"; then
    echo "FAIL the refusal does not name Windows x64 and the archive to install"
    status=1
fi
exit "$status"
