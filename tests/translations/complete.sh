#!/usr/bin/env bash
# Every text the program shows has a translation: lupdate, run over the
# sources into a copy of each .ts file, leaves no entry unfinished. A new
# tr() text without its translation fails here, naming the text.
set -euo pipefail
lupdate=${1:?usage: complete.sh LUPDATE SOURCE_DIR TS_FILE... -- LUPDATE_OPTIONS...}
sources=$2
shift 2
ts_files=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do ts_files+=("$1"); shift; done
[ $# -gt 0 ] && shift
options=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for ts in "${ts_files[@]}"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  "$lupdate" "${options[@]}" "$sources" -ts "$copy" >"$work/lupdate.log" 2>&1 ||
    { cat "$work/lupdate.log" >&2; exit 1; }
  total=$(grep -c '<message' "$copy" || true)
  [ "$total" -gt 0 ] || { echo "FAIL: $(basename "$ts") holds no texts" >&2; failed=1; continue; }
  # The <source> line before each unfinished <translation> names the text.
  missing=$(grep -B1 'type="unfinished"' "$copy" | sed -n 's:.*<source>\(.*\)</source>.*:\1:p' || true)
  if [ -n "$missing" ]; then
    echo "FAIL: $(basename "$ts") has no translation for:" >&2
    printf '  %s\n' "$missing" >&2
    echo "Update it with: cmake --build --preset release --target update_translations" >&2
    failed=1
  else
    echo "$(basename "$ts"): all $total texts translated"
  fi
done
exit "$failed"
