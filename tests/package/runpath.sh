#!/usr/bin/env bash
# A program's run path must name no empty or relative folder: the loader
# reads those against the current directory, where anyone could have put a
# library of the same name.
set -euo pipefail
status=0
for program in "$@"; do
  paths=$(readelf -d "$program" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
  [ -n "$paths" ] || continue
  IFS=: read -r -a entries <<<"$paths:"
  for entry in "${entries[@]}"; do
    case $entry in
      /*|'$ORIGIN'*) ;;
      *) echo "$program: run path '$paths' has the entry '$entry'"; status=1 ;;
    esac
  done
done
exit $status
