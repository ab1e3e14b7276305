#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs: the executable with
# its libraries, the orrindel and kelto links, the desktop entry and the icon; then that the
# installed kelto runs, that a staged install (DESTDIR) links to the final prefix, and that
# uninstalling removes it all again.
# Usage: install-check.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orrindel-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/a prefix"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
    cat "$scratch/install.log" >&2
    exit 1
}
cp "$build/install_manifest.txt" "$scratch/manifest"
real_prefix=$(realpath "$prefix")

for file in lib/orrindel/orrindel lib/orrindel/liborrindel_kelto.so \
    lib/orrindel/liborrindel_kelto_run.so lib/orrindel/liborrindel_unicode.so \
    lib/orrindel/liborrindel_application.so share/applications/orrindel.desktop \
    share/icons/hicolor/scalable/apps/orrindel.svg; do
    [ -f "$prefix/$file" ] || fail "$file is missing"
done
[ -x "$prefix/lib/orrindel/orrindel" ] || fail "the executable is not executable"
for name in orrindel kelto; do
    target=$(readlink "$prefix/bin/$name" || true)
    [ "$target" = "$real_prefix/lib/orrindel/orrindel" ] ||
        fail "bin/$name leads to '$target', not to the installed executable"
done
grep -qx "Exec=\"$real_prefix/bin/orrindel\"" "$prefix/share/applications/orrindel.desktop" ||
    fail "the desktop entry does not start $real_prefix/bin/orrindel"
grep -qx "Icon=orrindel" "$prefix/share/applications/orrindel.desktop" ||
    fail "the desktop entry names no icon"
if ! command -v desktop-file-validate >/dev/null; then
    fail "desktop-file-validate is missing, so the desktop entry can't be checked (scripts/install-deps.sh installs desktop-file-utils)"
elif ! desktop-file-validate "$prefix/share/applications/orrindel.desktop"; then
    fail "invalid desktop entry"
fi

# The installed tool runs from the prefix, loading nothing from the build folder.
help=$(env -u ORRINDEL_NAMESPACE "$prefix/bin/kelto" help) || fail "the installed kelto help failed"
grep -q "kelto" <<<"$help" || fail "the installed kelto help printed: $help"
list_err=$(ORRINDEL_NAMESPACE=test DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$prefix/bin/kelto" list 2>&1 >/dev/null || true)
if grep -q "can't load" <<<"$list_err"; then
    fail "the installed kelto could not load its library: $list_err"
fi

# A staged install links to where the files end up, not into the staging folder.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/orrindel >"$scratch/stage.log"
target=$(readlink "$scratch/stage/opt/orrindel/bin/kelto" || true)
[ "$target" = /opt/orrindel/lib/orrindel/orrindel ] || fail "staged bin/kelto leads to '$target'"
grep -qx 'Exec="/opt/orrindel/bin/orrindel"' "$scratch/stage/opt/orrindel/share/applications/orrindel.desktop" ||
    fail "the staged desktop entry does not start /opt/orrindel/bin/orrindel"

cmake -D MANIFEST="$scratch/manifest" -P "$source/cmake/Uninstall.cmake" >/dev/null
left=$(find "$prefix" \( -type f -o -type l \) | sed "s|^$prefix/||")
[ -z "$left" ] || fail "left after uninstalling: $left"
[ ! -e "$prefix/lib/orrindel" ] || fail "lib/orrindel is left after uninstalling"

[ "$failures" -eq 0 ] && echo "install: every check passed"
exit $((failures > 0))
