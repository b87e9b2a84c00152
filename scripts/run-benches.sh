#!/usr/bin/env bash
# Runs every benchmark program the bench build made, then prints one summary
# line per figure: every counter named ratio_<ours>_over_<reference>, under
# its benchmark's name, so two runs compare at a glance. A counter named
# ratio_vs_<reference> is read as ours / <reference>. Then the aims table: every
# figure of bench/aims.txt with its aim, the run's ratio and whether it met it.
set -euo pipefail
aims="$(dirname "$0")/../bench/aims.txt"
build="$1"
found=0
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for b in "$build"/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then
    found=1
    name="$(basename "$b")"
    echo "== $name"
    "$b" --benchmark_counters_tabular=true --benchmark_out="$out/$name.json" --benchmark_out_format=json
  fi
done
[ "$found" = 1 ] || { echo "no benchmarks built"; exit 0; }

echo
echo "== summary: ratio = ours / reference (below 1: ours is faster)"
for f in "$out"/*.json; do
  awk -v figures="$out/figures.txt" '
    /"name": / { n = $0; sub(/.*"name": "/, "", n); sub(/".*/, "", n); sub(/^BM_/, "", n); sub(/\/(manual|real)_time$/, "", n) }
    /"ratio_[A-Za-z0-9_]*": / {
      k = $0; sub(/.*"ratio_/, "", k); sub(/".*/, "", k)
      v = $0; sub(/.*": /, "", v); sub(/,.*/, "", v)
      if (index(k, "_over_") > 0) {
        ours = k; sub(/_over_.*/, "", ours)
        ref = k; sub(/.*_over_/, "", ref)
      } else {
        # ratio_vs_<reference>: the benchmark itself is the measured side
        ours = "ours"; ref = k; sub(/^vs_/, "", ref)
      }
      printf "%-52s %8.3f  (%s / %s)\n", n, v + 0, ours, ref
      # The first ratio of a benchmark is its figure.
      # (Run settings such as /iterations:2000 are not part of its name.)
      f = n; gsub(/\/(iterations|min_time|min_warmup_time|repeats|threads):[^\/]*/, "", f)
      if (!(f in seen)) { seen[f] = 1; printf "%s %s\n", f, v + 0 >> figures }
    }' "$f"
done

[ -f "$aims" ] || exit 0
echo
echo "== aims: ratio = ours / reference, met when at most the aim"
touch "$out/figures.txt"
awk -v figures="$out/figures.txt" '
  FILENAME == figures { if (!($1 in value)) value[$1] = $2; next }
  /^#/ || NF < 3 { next }
  {
    label = $0; sub(/^[^ ]+ +[^ ]+ +/, "", label)
    if ($1 in value) {
      printf "%-40s %-62s aim %6s  ratio %8.3f  %s\n", $1, label, $2, value[$1], (value[$1] + 0 <= $2 + 0 ? "met" : "not met")
    } else {
      printf "%-40s %-62s aim %6s  ratio %8s  %s\n", $1, label, $2, "-", "not run"
    }
  }' "$out/figures.txt" "$aims"
