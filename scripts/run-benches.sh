#!/usr/bin/env bash
# Runs every benchmark program the bench build made.
set -euo pipefail
build="$1"
found=0
for b in "$build"/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then
    found=1
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
  fi
done
[ "$found" = 1 ] || echo "no benchmarks built"
