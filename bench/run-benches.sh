#!/usr/bin/env bash
# Runs every benchmark executable in the given folder and checks each BENCH line against its
# target. Exits non-zero when a figure misses its target.
set -u
dir="$1"
status=0
found=0
for exe in $(find "$dir" -type f -name "bench_*" -perm -u+x | sort); do
  found=1
  echo "== $(basename "$exe")"
  out=$(QT_QPA_PLATFORM=offscreen "$exe") || status=1
  echo "$out"
  while read -r tag name value unit word op limit; do
    [ "$tag" = BENCH ] || continue
    if ! awk -v v="$value" -v o="$op" -v l="$limit" 'BEGIN { exit !((o == "<=" && v <= l) || (o == ">=" && v >= l)) }'; then
      echo "MISSED $name: $value $unit, target $op $limit"
      status=1
    fi
  done <<< "$out"
done
[ $found = 1 ] || echo "no benchmarks built yet"
exit $status
