#!/usr/bin/env bash
# Peak memory of `orvane add` for a large text, against the input's size:
#   bench/cli/add_memory.sh [MiB]      (200 by default)
# Runs against a fresh history in a temporary folder; needs build/orvane.
set -euo pipefail
mib=${1:-200}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_CONFIG_DIR="$work/config"
head -c $((mib * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$work/input.txt"
for way in "redirected file" "pipe"; do
  if [ "$way" = pipe ]; then
    report=$(cat "$work/input.txt" | /usr/bin/time -v "$here/build/orvane" add 2>&1 >/dev/null)
  else
    report=$(/usr/bin/time -v "$here/build/orvane" add <"$work/input.txt" 2>&1 >/dev/null)
  fi
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$report")
  awk -v peak="$peak" -v mib="$mib" -v way="$way" \
    'BEGIN { printf "add %d MiB from a %s: peak %.0f MiB (%.2fx)\n", mib, way, peak / 1024, peak / 1024 / mib }'
  rm -rf "$ORVANE_CONFIG_DIR"
done
