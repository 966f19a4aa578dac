#!/usr/bin/env bash
# Installs the build into a fresh prefix (one with a space in its name, as a
# user's folder may have) and checks every installed file.
set -euo pipefail
build=$1
source=$2
id=app.orvane.Orvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/my prefix"

failed=0
check() {  # description, command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# The shipped metadata, before anything is installed.
check "metainfo validates (offline)" appstreamcli validate --no-net "$source/data/$id.metainfo.xml"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

entry="$prefix/share/applications/$id.desktop"
check "binary installed and runs" test "$("$prefix/bin/orvane" --version)" = "Orvane 0.1.0"
check "desktop entry installed" test -f "$entry"
check "desktop entry validates" desktop-file-validate "$entry"
check "desktop entry starts the installed binary" grep -qxF "Exec=\"$prefix/bin/orvane\"" "$entry"
check "desktop entry names the icon" grep -qxF "Icon=$id" "$entry"
check "metainfo installed" test -f "$prefix/share/metainfo/$id.metainfo.xml"
check "installed metainfo validates (offline)" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
for size in 32 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  check "icon ${size}x${size} installed at its size" \
    test "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}"
done
exit $failed
