#!/usr/bin/env bash
# Lists the names that zolv_engine.dll exports (objdump's export table) and
# compares them with engine/exports.txt: exactly the same set, nothing more.
# Usage: scripts/check_windows_exports.sh [path/to/zolv_engine.dll]
set -euo pipefail
cd "$(dirname "$0")/.."
dll="${1:-build/mingw/engine/zolv_engine.dll}"
objdump="x86_64-w64-mingw32-objdump"
command -v "$objdump" >/dev/null || objdump="objdump"
if [ ! -f "$dll" ]; then
  echo "check_windows_exports: no DLL at $dll" >&2
  exit 1
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$objdump" -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && NF == 0 {on = 0} on {print $NF}' |
  LC_ALL=C sort >"$tmp/dll"
grep -v '^[[:space:]]*$' engine/exports.txt | LC_ALL=C sort >"$tmp/expected"
if ! diff -u "$tmp/expected" "$tmp/dll" >"$tmp/diff"; then
  echo "check_windows_exports: $dll does not export exactly engine/exports.txt (- missing, + extra):" >&2
  grep '^[-+][^-+]' "$tmp/diff" >&2 || true
  exit 1
fi
echo "check_windows_exports: $dll exports exactly the $(wc -l <"$tmp/expected") names of engine/exports.txt"
