#!/usr/bin/env bash
# Runs every benchmark program the bench build made, each benchmark repeated
# BENCH_REPEATS times (5 unless set), then prints one summary line per figure:
# every counter named ratio_<ours>_over_<reference>, under its benchmark's name,
# as the median of the repeats with their range, so two runs compare at a glance.
# A counter named ratio_vs_<reference> is read as ours / <reference>. Then the
# aims table: every figure of bench/aims.txt with its aim, the run's median and
# whether it met it. Then the tables of whole game runs (bench/waits.sh,
# bench/residentsize.sh).
set -euo pipefail
aims="$(dirname "$0")/../bench/aims.txt"
build="$1"
repeats="${BENCH_REPEATS:-5}"
found=0
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for b in "$build"/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then
    name="$(basename "$b")"
    found=1
    echo "== $name"
    "$b" --benchmark_counters_tabular=true --benchmark_repetitions="$repeats" \
      --benchmark_display_aggregates_only=true \
      --benchmark_out="$out/$name.json" --benchmark_out_format=json
  fi
done
[ "$found" = 1 ] || { echo "no benchmarks built"; exit 0; }

# Every repeat's counters, one "figure value" line each, in the order met. A
# benchmark's figure is its name without BM_, /manual_time and run settings
# such as /iterations:2000; "figure@counter" names each counter, and the plain
# figure stands for its first ratio counter.
: > "$out/values.txt"
for f in "$out"/*.json; do
  awk '
    /"name": / {
      n = $0; sub(/.*"name": "/, "", n); sub(/".*/, "", n); sub(/^BM_/, "", n); sub(/\/(manual|real)_time$/, "", n)
      gsub(/\/(iterations|min_time|min_warmup_time|repeats|threads):[^\/]*/, "", n)
      aggregate = 0; first = 1; next
    }
    /"run_type": "aggregate"/ { aggregate = 1; next }
    !aggregate && /"[A-Za-z0-9_]+": -?[0-9.]+(e[-+]?[0-9]+)?,?$/ {
      k = $0; sub(/^ *"/, "", k); sub(/".*/, "", k)
      v = $0; sub(/.*": /, "", v); sub(/,.*/, "", v)
      print n "@" k, v + 0
      if (k ~ /^ratio_/ && first) { first = 0; print n, v + 0 }
    }' "$f" >> "$out/values.txt"
done

# Median, lowest and highest of each figure's repeats, in the order first met.
awk '
  {
    if (!($1 in count)) { order[++keys] = $1; count[$1] = 0 }
    vals[$1, ++count[$1]] = $2
  }
  END {
    for (i = 1; i <= keys; ++i) {
      k = order[i]; m = count[k]
      for (a = 1; a <= m; ++a) s[a] = vals[k, a]
      for (a = 2; a <= m; ++a) { x = s[a]; b = a - 1; while (b >= 1 && s[b] > x) { s[b + 1] = s[b]; --b } s[b + 1] = x }
      med = (m % 2) ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
      printf "%s %.6g %.6g %.6g %d\n", k, med, s[1], s[m], m
    }
  }' "$out/values.txt" > "$out/figures.txt"

echo
echo "== summary: ratio = ours / reference (below 1: ours is faster), median of the repeats [lowest - highest]"
awk '
  $1 ~ /@ratio_/ {
    split($1, p, "@"); k = p[2]; sub(/^ratio_/, "", k)
    if (index(k, "_over_") > 0) { ours = k; sub(/_over_.*/, "", ours); ref = k; sub(/.*_over_/, "", ref) }
    else { ours = "ours"; ref = k; sub(/^vs_/, "", ref) }
    printf "%-52s %8.3f  [%.3f - %.3f]  (%s / %s)\n", p[1], $2, $3, $4, ours, ref
  }' "$out/figures.txt"

if [ -f "$aims" ]; then
  echo
  echo "== aims: ratio = ours / reference, median of the repeats, met when at most the aim"
  awk -v figures="$out/figures.txt" '
    FILENAME == figures { value[$1] = $2; low[$1] = $3; high[$1] = $4; n[$1] = $5; next }
    /^#/ || NF < 3 { next }
    {
      label = $0; sub(/^[^ ]+ +[^ ]+ +/, "", label)
      if ($1 in value) {
        printf "%-44s %-64s aim %6s  median %8.3f  [%.3f - %.3f] x%d  %s\n", $1, label, $2, value[$1], low[$1], high[$1], n[$1], (value[$1] + 0 <= $2 + 0 ? "met" : "not met")
      } else {
        printf "%-44s %-64s aim %6s  median %8s  %-20s  %s\n", $1, label, $2, "-", "", "not run"
      }
    }' "$out/figures.txt" "$aims"
fi

# Whole game runs: the waits a player sees, and the resident size over loads.
echo
bash "$(dirname "$0")/../bench/waits.sh" "$build"
if [ -f "$(dirname "$0")/../bench/residentsize.sh" ]; then
  echo
  bash "$(dirname "$0")/../bench/residentsize.sh" "$build"
fi
