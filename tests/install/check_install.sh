#!/usr/bin/env bash
# Installs the build into a fresh prefix (one with a space in its name, as a
# user's folder may have) and checks every installed file.
set -euo pipefail
build=$1
source=$2
id=app.orvane.Orvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
check() {  # description, command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# The shipped metadata, before anything is installed.
check "metainfo validates (offline)" appstreamcli validate --no-net "$source/data/$id.metainfo.xml"

# A prefix with a space, as a user's folder may have, and one holding what
# the Desktop Entry rules escape (%, ", $; CMake itself cannot install under
# a backslash, which it takes for a separator).
check_prefix() {
  local prefix=$1
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
  local entry="$prefix/share/applications/$id.desktop"
  check "binary installed and runs ($prefix)" test "$("$prefix/bin/orvane" --version)" = "Orvane 0.1.0"
  # The panel loads its Tesseract module from beside itself on the first image read.
  check "text reader module beside the panel ($prefix)" test -f "$prefix/libexec/orvane/orvane-text-reader.so"
  check "desktop entry installed" test -f "$entry"
  check "desktop entry validates ($prefix)" desktop-file-validate "$entry"
  check "GLib takes the desktop entry ($prefix)" "$build/tests/desktop_entry_probe" "$entry"
  check "desktop entry names the icon" grep -qxF "Icon=$id" "$entry"
  check "metainfo installed" test -f "$prefix/share/metainfo/$id.metainfo.xml"
  check "installed metainfo validates (offline)" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
  for size in 32 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    check "icon ${size}x${size} installed at its size" \
      test "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}"
  done
}

check_prefix "$work/my prefix"
check "desktop entry starts the installed binary" \
  grep -qxF "Exec=\"$work/my prefix/bin/orvane\"" "$work/my prefix/share/applications/$id.desktop"
odd="$work/100% \"odd\" \$dir"
check_prefix "$odd"
check "an escaped entry starts the installed binary" \
  grep -qxF 'Exec=env "'"$work"'/100%% \\"odd\\" \\$dir/bin/orvane"' "$odd/share/applications/$id.desktop"
exit $failed
