#!/usr/bin/env bash
# The windows stage: the cross build (its dependencies kept in the build
# folder between runs), the Windows test programs under Wine, the Windows
# x64 archive with each DLL's imports, and that archive under Linux ATOMS.
#   usage: tests/windows/stage.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
build=${1:-$root/build-windows}
status=0
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    if "$@"; then
        echo "   $name passed in $((SECONDS - start)) s"
    else
        echo "   $name FAILED in $((SECONDS - start)) s"
        status=1
    fi
}
step "cross build" "$root/scripts/build-windows" "$build" || exit 1
[ "$status" -eq 0 ] || exit 1
step "tests under Wine" "$root/tests/windows/run.sh" "$build"
archive=
package() {
    archive=$("$root/scripts/package" --windows -b "$build" | tail -n 1)
    [ -f "$archive" ] || return 1
    echo "   $archive"
    local dll
    for dll in $(unzip -Z1 "$archive" 'sono/lib/*.dll'); do
        echo "   $dll imports: $(unzip -p "$archive" "$dll" >"$build/imports.dll" &&
            x86_64-w64-mingw32-objdump -p "$build/imports.dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
    done
    rm -f "$build/imports.dll"
}
step "archive" package
if [ -n "$archive" ]; then
    step "archive under Linux ATOMS" "$root/tests/windows/atoms_refusal.sh" "$archive"
fi
exit "$status"
