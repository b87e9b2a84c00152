#!/usr/bin/env bash
# The waits a player sees: the release game runs headless without the fixed
# step, driven by pad scripts, and every line it traces is stamped with the
# wall clock as it arrives. For each confirm that starts a load, the time from
# the press to the first frame of the next screen, split into what the load/save
# screen traces ("pelmar: wait <part> <ms>"): the loaders' unload and begin and
# their load, the save writes, the holds (minimum show times and the saving
# hold), the first-visit lessons shown before the next screen (skippable), and
# the rest (fades, menu transitions, frames drawn meanwhile).
#
#   bench/waits.sh <bench build folder>
#
# Wall-clock times on a loaded machine: compare the parts, not the totals.
set -uo pipefail
build="$(cd "$1" && pwd)"
game="$build/pelmar"
[ -x "$game" ] || { echo "waits: no game binary in $build"; exit 0; }
[ -f "$build/run/vfs.zip" ] || { echo "waits: no sample packs in $build/run"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A work folder: the packs linked, a small window (the software renderer's cost
# grows with it), an optional profile.
prepare() {  # folder [profile]
  mkdir -p "$1/run" "$1/runtime" "$1/data/Pelmar/Pelmar"
  cp -rs "$build/run/." "$1/run/"
  # Display settings: 320 x 180, display and half-speed flags, anisotropy 8,
  # post-effect quality 0, shadow scale 1.0, twelve per-view bytes of 2.
  printf '\x40\x01\x00\x00\xb4\x00\x00\x00\x06\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02' \
    > "$1/data/Pelmar/Pelmar/graphics.dat"
  if [ -n "${2:-}" ] && [ -f "$2" ]; then cp "$2" "$1/data/Pelmar/Pelmar/save.bin"; fi
}

# Runs the game in a folder with the given switches until a line matches the
# stop pattern or the time runs out; every stderr line goes to the log behind
# the wall-clock second it arrived.
run() {  # folder log stop-pattern seconds env...
  local folder="$1" log="$2" stop="$3" limit="$4"
  shift 4
  rm -f "$work/pipe"
  mkfifo "$work/pipe"
  (
    cd "$folder/run" || exit 1
    exec env XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$folder/runtime" SDL_VIDEODRIVER=offscreen \
      SDL_AUDIODRIVER=dummy PELMAR_TRACE_FRAMES=1 "$@" "$game" 2>"$work/pipe" >/dev/null
  ) &
  local pid=$!
  ( sleep "$limit"; kill "$pid" 2>/dev/null ) &
  local watchdog=$!
  while IFS= read -r line; do
    printf '%s %s\n' "$EPOCHREALTIME" "$line"
    case "$line" in *"$stop"*) break ;; esac
  done < "$work/pipe" > "$log"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
}

# The logos skip themselves on a press after 2 s: confirm every 0.2 s until 13.4 s.
logo_presses() {
  for i in $(seq 0 57); do
    awk -v i="$i" 'BEGIN { t = 2 + i * 0.2; printf "%.2f 4096 0 0 0 0\n%.2f 0 0 0 0 0\n", t, t + 0.05 }'
  done
}

# Route 1, the front end from a first start: the first-start prompt answered,
# then the title's, the driver select's and the vehicle select's confirms.
{
  echo "0 0 0 0 0 0"
  logo_presses
  for t in 24 32 42 54; do echo "$t 4096 0 0 0 0"; echo "$t.05 0 0 0 0 0"; done
} > "$work/frontend.pad"
prepare "$work/fe"
run "$work/fe" "$work/fe.log" "pelmar: hub 1 s" 150 PELMAR_PAD_SCRIPT="$work/frontend.pad"

# Route 2, an event and its results, with the profile route 1 wrote: the event
# starts from the title's entry (PELMAR_EVENT), as the event select's start
# does; the throttle is held through the drag race; back leaves the results,
# and the unlock screen leads to the hub.
# The race's end comes at a time that depends on the lessons before it: back is
# pressed every 4 s from 70 s on, and the row counts from the first press after
# the results are shown.
{
  echo "0 0 0 255 0 0"
  for t in $(seq 70 4 150); do echo "$t 8192 0 255 0 0"; echo "$t.1 0 0 255 0 0"; done
} > "$work/race.pad"
prepare "$work/race" "$work/fe/data/Pelmar/Pelmar/save.bin"
run "$work/race" "$work/race.log" "pelmar: hub 1 s" 200 PELMAR_PAD_SCRIPT="$work/race.pad" PELMAR_EVENT=tst_dragrace

# One row: from the first line matching the start (a press of the button at
# or after a pad time, or a line) to the first frame after the entry of the
# target state that shows its screen (after any lesson shown first).
# With a gate, only a press after a line holding the gate counts.
row() {  # log label start-kind start-value target-state [gate]
  awk -v label="$2" -v kind="$3" -v value="$4" -v target="$5" -v gate="${6:-}" '
    function flush() {
      total = end - begin
      other = total - load - save - hold - lesson
      printf "%-38s %8.2f %8.2f %8.2f %8.2f %9.2f %8.2f\n", label, total, load, save, hold, lesson, other
      done = 1
    }
    done { next }
    !started && gate != "" && !gated { if (index($0, gate) > 0) gated = 1; next }
    !started {
      split(value, press, "@")
      if (kind == "press" && $2 == "pelmar:" && $3 == "pad" && $5 == press[1] && $7 + 0 >= press[2] - 0.01) { started = 1; begin = $1 }
      if (kind == "line" && index($0, value) > 0) { started = 1; begin = $1 }
      next
    }
    / pelmar: wait (load|unload-begin) / { load += $5 / 1000 }
    / pelmar: wait save / { save += $5 / 1000 }
    / pelmar: wait hold / { hold += $5 / 1000 }
    / -> 37 gaVideoPlayer/ { inLesson = 1; lessonStart = $1 }
    / gaVideoPlayer -> / { if (inLesson) { lesson += $1 - lessonStart; inLesson = 0 } }
    index($0, "-> " target) > 0 { arrived = 1; next }
    arrived && / pelmar: state / { arrived = 0 }
    arrived && / pelmar: frame / { end = $1; flush() }
    END { if (!done) printf "%-38s %8s  (not reached: see the run)\n", label, "-" }
  ' "$1"
}

echo "== waits a player sees: seconds from the confirm to the first frame of the next screen (release build, no fixed step, wall clock)"
printf "%-38s %8s %8s %8s %8s %9s %8s\n" "confirm -> next screen" "total" "load" "save" "hold" "lesson" "other"
row "$work/fe.log" "title -> driver select" press 4096@32 "6 gaDriverSelect"
row "$work/fe.log" "driver select -> vehicle select" press 4096@42 "7 gaVehicleSelect"
row "$work/fe.log" "vehicle select -> hub" press 4096@54 "30 gaRaceFacility"
row "$work/race.log" "event start (title entry) -> race" line "pelmar: event tst_dragrace" "28 gaRace"
row "$work/race.log" "results -> hub" press 8192@70 "30 gaRaceFacility" "pelmar: results shown"
echo "load: the loaders' unload, begin and load; hold: the minimum show times and the saving hold; lesson: a"
echo "first-visit lesson shown before the screen (the player may skip it); other: fades, transitions, frames."
