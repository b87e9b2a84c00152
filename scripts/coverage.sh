#!/usr/bin/env bash
# make coverage: a separate build with clang's source-based coverage runs every
# sample event of data/config/progression.lua headless and drives the front end
# (tests/e2e's coverage runs), merges the counts and prints, per area (graphics,
# visuals, vehicles, levels, game flow, triggers, cameras, effects, audio, UI,
# HUD, menus, hub, save, online, developer tools), the functions of our own code
# that no run reached, then a summary line per area.
#
# usage: scripts/coverage.sh <build folder> [jobs]
# jobs (nproc) bounds the build's compiles; PELMAR_COVERAGE_JOBS (jobs) the
# games running at once, each writing its own count file.
# PELMAR_COVERAGE_SECONDS (60) bounds each event's run in wall seconds;
# PELMAR_COVERAGE_EVENTS (comma-separated names, or "none") runs only those events.
# PELMAR_COVERAGE_DRIVES (comma-separated names, "all" by default, or "none")
# picks the front-end drives: the whole road from the logos (whole-road), the
# hub's roads (hub-roads), the event select's leaderboard and hot seat
# (hub-event-select; hub-leaderboard-fault with no board), the archives and career pages (hub-archives), the
# credits, the pause options (pause-options), the pause's key list
# (pause-controls), token purchases (purchases), the keyboard alone
# (keyboard), a damaged save's first start (first-start), the front end by pad
# (front-end), playing without saves (no-saves), each screen the start switch
# opens (start-state-<id>), the connect pop-up answered yes (connect-yes), the
# model viewer (model-viewer, model-viewer-path) and the live link
# (scene-link); each runs for its own game seconds and at most
# PELMAR_COVERAGE_DRIVE_SECONDS (300) wall seconds. PELMAR_COVERAGE_LOGS (a
# folder) keeps what each game printed.
# A run that fails is named and the others still count.
set -euo pipefail

build=${1:-build-coverage}
jobs=${2:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPELMAR_COVERAGE=ON -DPELMAR_SANITIZE=OFF -DPELMAR_FUZZ=OFF -DPELMAR_TESTS=ON
fi
cmake --build "$build" --target e2e_tests -j "$jobs"

# PELMAR_COVERAGE_EVENTS (comma-separated) narrows the runs to those events.
events=${PELMAR_COVERAGE_EVENTS:-}
if [ "$events" = none ]; then
  events=
else
  [ -n "$events" ] || events=$(lua5.1 -e "progression_file = '$source_dir/data/config/progression.lua'" -e '
  dofile(progression_file)
  local names = {}
  for _, group in pairs(progression) do
    for name in pairs(group) do names[#names + 1] = name end
  end
  table.sort(names)
  print(table.concat(names, ","))')
fi
drives=${PELMAR_COVERAGE_DRIVES:-all}
[ "$drives" != none ] || drives=

profiles="$build/coverage-profiles"
rm -rf "$profiles" "$build/coverage-runner"
mkdir -p "$profiles" "$build/coverage-runner"
count=$(echo "$events" | tr ',' '\n' | grep -c .) || true
started=$(date +%s)
echo "coverage: running $count sample events and the drives \"${drives:-none}\", ${PELMAR_COVERAGE_JOBS:-$jobs} at once"
# The runner's own counts go aside: only the game's runs count.
(cd "$build" &&
  PELMAR_SOURCE_DIR="$source_dir" PELMAR_BINARY_DIR="$PWD" PELMAR_COVERAGE_EVENTS="$events" \
  PELMAR_COVERAGE_DRIVES="$drives" \
  PELMAR_COVERAGE_JOBS="${PELMAR_COVERAGE_JOBS:-$jobs}" PELMAR_COVERAGE_PROFILES="$PWD/coverage-profiles" \
  LLVM_PROFILE_FILE="$PWD/coverage-runner/runner-%p.profraw" \
  ./tests/e2e/e2e_tests --gtest_filter='coverageRuns.*') || echo "coverage: some runs failed (above); the rest count"
echo "coverage: the runs took $(($(date +%s) - started)) s"

shopt -s nullglob
counts=("$profiles"/*.profraw)
if [ ${#counts[@]} -eq 0 ]; then
  echo "coverage: no run wrote counts" >&2
  exit 1
fi
llvm-profdata merge -sparse --failure-mode=all -o "$build/coverage.profdata" "${counts[@]}"

areas="graphics visuals vehicles levels flow triggers cameras effects audio ui hud menus hub save online dev"
# Areas by folder (the first match wins); files of no area are left out.
area_rules='
game/dev/ dev
engine/link/ dev
platform/win/online/scenelink dev
platform/win/graphics/capture/capture. dev
platform/win/graphics/capture/capturebmp dev
platform/win/graphics/capture/capturecube dev
platform/win/graphics/capture/capturepost dev
platform/win/graphics/capture/captureworkers dev
platform/win/graphics/device/capturetile dev
engine/ui/ ui
game/ui/ ui
game/hud/ hud
game/menus/ menus
game/audio/subtitle menus
game/hub/ hub
game/vehicleselect/ hub
game/save/ save
platform/win/core/savedevice save
game/online/ online
platform/win/online/ online
platform/host/online/ online
platform/host/net/ online
engine/graphics/ graphics
platform/win/graphics/ graphics
platform/host/gpu/ graphics
engine/visual/ visuals
platform/win/visual/ visuals
game/vehicle/ vehicles
engine/scene/ levels
game/level/ levels
game/props/ levels
game/destructibles/ levels
game/base/ flow
game/flow/ flow
game/race/ flow
game/players/ flow
game/results/ flow
game/ghost/ flow
game/stats/ flow
game/stunts/ flow
game/events/ flow
game/trigger/ triggers
engine/camera/ cameras
game/camera/ cameras
engine/effects/ effects
game/effects/ effects
platform/win/effects/ effects
engine/audio/ audio
game/audio/ audio
platform/win/audio/ audio
platform/host/audio/ audio'

report="$build/coverage-unreached.txt"
llvm-cov export -format=lcov -instr-profile="$build/coverage.profdata" "$build/pelmar" > "$build/coverage.lcov"
# SF lines name a source file, FNDA lines its functions' run counts. Names are
# demangled first: a constructor or destructor has several symbols, one entry
# whatever its symbols ran. One "area <tab> file <tab> function" line per
# function no run reached, then the per-area counts on lines starting with "#".
c++filt < "$build/coverage.lcov" | awk -v root="$source_dir/" -v rules="$area_rules" '
  BEGIN { n = split(rules, lines, "\n"); for (i = 1; i <= n; ++i) if (split(lines[i], w, " ") == 2) { prefix[++k] = w[1]; name[k] = w[2] } }
  function areaOf(f,   i) { for (i = 1; i <= k; ++i) if (index(f, prefix[i]) == 1) return name[i]; return "" }
  # Headers are named through the build folder ("<build>/../engine/..."): the
  # "folder/.." pairs are dropped so that their inline functions count too.
  /^SF:/ { file = substr($0, 4); while (sub("/[^/.][^/]*/\\.\\./", "/", file)) {} sub("^" root, "", file); area = areaOf(file); next }
  area == "" { next }
  /^FNDA:/ {
    s = substr($0, 6); c = index(s, ","); count = substr(s, 1, c - 1) + 0
    key = area "\t" file "\t" substr(s, c + 1)
    if (!(key in best)) { best[key] = count; ++total[area] } else if (count > best[key]) best[key] = count
  }
  END {
    for (key in best) if (best[key] == 0) { split(key, q, "\t"); ++missed[q[1]]; print key }
    for (a in total) print "#" a "\t" missed[a] + 0 "\t" total[a]
  }
' > "$build/coverage-report.raw"
grep -v '^#' "$build/coverage-report.raw" | sort -t$'\t' -k1,1 -k2,2 -k3,3 > "$report" || true

for s in $areas; do
  echo "== $s: functions no run reached"
  awk -F'\t' -v s="$s" '$1 == s { print "  " $2 ": " $3 }' "$report"
done
echo "== summary (functions not reached / functions)"
for s in $areas; do
  awk -F'\t' -v s="#$s" '$1 == s { print "  " substr($1, 2) ": " $2 " / " $3 }' "$build/coverage-report.raw"
done
echo "coverage: the list is in $report"
