#!/usr/bin/env bash
# make coverage: a separate build with clang's source-based coverage runs every
# sample event of data/config/progression.lua headless (tests/e2e's coverage
# runs), merges the counts and prints, per area of the game world (graphics,
# visuals, vehicles, levels, game flow, triggers, cameras, effects, audio), the
# functions of our own code that no run reached, then a summary line per area.
#
# usage: scripts/coverage.sh <build folder> [jobs]
# PELMAR_COVERAGE_SECONDS (90) bounds each event's run.
set -euo pipefail

build=${1:-build-coverage}
jobs=${2:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPELMAR_COVERAGE=ON -DPELMAR_SANITIZE=OFF -DPELMAR_FUZZ=OFF -DPELMAR_TESTS=ON
fi
cmake --build "$build" --target e2e_tests -j "$jobs"

events=$(lua5.1 -e "progression_file = '$source_dir/data/config/progression.lua'" -e '
  dofile(progression_file)
  local names = {}
  for _, group in pairs(progression) do
    for name in pairs(group) do names[#names + 1] = name end
  end
  table.sort(names)
  print(table.concat(names, ","))')

profiles="$build/coverage-profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
echo "coverage: running $(echo "$events" | tr ',' '\n' | wc -l) sample events"
(cd "$build" &&
  PELMAR_SOURCE_DIR="$source_dir" PELMAR_BINARY_DIR="$PWD" \
  PELMAR_COVERAGE_EVENTS="$events" LLVM_PROFILE_FILE="$PWD/coverage-profiles/run-%p.profraw" \
  ./tests/e2e/e2e_tests --gtest_filter='coverageRuns.*') || echo "coverage: some runs failed (above)"

# Only the game's own runs count, not the test program that started them.
llvm-profdata merge -sparse -o "$build/coverage.profdata" "$profiles"/*.profraw

# Areas by folder.
areas="graphics visuals vehicles levels flow triggers cameras effects audio"
area_of() {
  case "$1" in
    engine/graphics/*|platform/win/graphics/*|platform/host/gpu/*) echo graphics ;;
    engine/visual/*|platform/win/visual/*) echo visuals ;;
    game/vehicle/*) echo vehicles ;;
    engine/scene/*|game/level/*|game/props/*|game/destructibles/*) echo levels ;;
    game/flow/*|game/race/*|game/players/*|game/results/*|game/ghost/*|game/stats/*|game/stunts/*|game/events/*) echo flow ;;
    game/trigger/*) echo triggers ;;
    engine/camera/*|game/camera/*) echo cameras ;;
    engine/effects/*|game/effects/*|platform/win/effects/*) echo effects ;;
    engine/audio/*|game/audio/*|platform/win/audio/*|platform/host/audio/*) echo audio ;;
    *) echo - ;;
  esac
}

report="$build/coverage-unreached.txt"
llvm-cov export -format=lcov -instr-profile="$build/coverage.profdata" "$build/pelmar" \
  > "$build/coverage.lcov"
# FN lines name a file's functions, FNDA lines their run counts.
awk -v root="$source_dir/" '
  /^SF:/ { file = substr($0, 4); sub("^" root, "", file); next }
  /^FNDA:/ { split(substr($0, 6), p, ","); if (p[1] == 0) print file "\t" p[2] }
' "$build/coverage.lcov" | sort -u > "$build/coverage-unreached.raw"

: > "$report"
declare -A unreached
while IFS=$'\t' read -r file name; do
  s=$(area_of "$file")
  [ "$s" = - ] && continue
  unreached[$s]=$(( ${unreached[$s]:-0} + 1 ))
  printf '%s\t%s\t%s\n' "$s" "$file" "$(echo "$name" | c++filt)" >> "$report"
done < "$build/coverage-unreached.raw"

declare -A total
while IFS= read -r file; do
  s=$(area_of "$file")
  [ "$s" = - ] && continue
  total[$s]=$(( ${total[$s]:-0} + 1 ))
done < <(awk -v root="$source_dir/" '/^SF:/ { file = substr($0, 4); sub("^" root, "", file) } /^FN:/ { print file }' \
  "$build/coverage.lcov")

for s in $areas; do
  echo "== $s: functions no run reached"
  sort -t$'\t' -k2,2 -k3,3 "$report" | awk -F'\t' -v s="$s" '$1 == s { print "  " $2 ": " $3 }'
done
echo "== summary (functions not reached / functions)"
for s in $areas; do
  echo "  $s: ${unreached[$s]:-0} / ${total[$s]:-0}"
done
echo "coverage: the list is in $report"
