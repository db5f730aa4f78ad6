#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/lib/hopscoot/hopscoot"
test "$(readlink "$prefix/bin/hopscoot")" = "../lib/hopscoot/hopscoot"
for size in 16 22 24 32 48 64 128 256; do
  test "$(identify -format %wx%h "$prefix/share/icons/hicolor/${size}x$size/apps/hopscoot.png")" = "${size}x$size"
done
test -f "$prefix/share/icons/hicolor/scalable/apps/hopscoot.svg"
entry="$prefix/share/applications/hopscoot.desktop"
desktop-file-validate "$entry"
grep -qx "Exec=\"$prefix/lib/hopscoot/hopscoot\"" "$entry"
grep -qx 'GenericName\[ja\]=Hopscoot ランチャー' "$entry"
grep -qx 'Comment\[ja\]=ランチャー' "$entry"
grep -qx 'StartupNotify=false' "$entry"

# What scripts/run installs is stripped: no debug information in the installed program.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
! readelf -S "$prefix/lib/hopscoot/hopscoot" | grep -q debug_info

# scripts/uninstall, run from another folder, removes everything the install put there and keeps
# the user's list, saying so.
echo "[BUTTON]" > "$prefix/lib/hopscoot/Hopscoot.ini"
out=$(cd / && HOME="$prefix/home" "$here/../scripts/uninstall" --prefix "$prefix")
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sort)
test "$left" = "./lib/hopscoot/Hopscoot.ini"
grep -q "removed $prefix/share/applications/hopscoot.desktop" <<<"$out"
grep -q "kept the user's files" <<<"$out"
grep -q "$prefix/lib/hopscoot/Hopscoot.ini" <<<"$out"
echo "install: 1 passed, 0 failed"
