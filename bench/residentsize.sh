#!/usr/bin/env bash
# The game's resident size over hub <-> race round trips: the release game runs
# headless with the fixed step (so the pad script's times hold in every run)
# from the hub (PELMAR_EVENT=hub:green); the pause menu's travel page opens the
# event select, the drag race is started, run at full throttle, its results
# left with back, and the hub comes back (with the event select open, from
# which the next trip starts the same race). The resident size (VmRSS) is read
# when the hub's screen comes back after each trip; the last line tells whether
# it stayed flat after the first trip.
#
#   bench/residentsize.sh <bench build folder> [round trips, 10]
set -uo pipefail
build="$(cd "$1" && pwd)"
trips="${2:-10}"
game="$build/pelmar"
[ -x "$game" ] || { echo "resident size: no game binary in $build"; exit 0; }
[ -f "$build/run/vfs.zip" ] || { echo "resident size: no sample packs in $build/run"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/runtime" "$work/data/Pelmar/Pelmar"
cp -rs "$build/run/." "$work/run/"
# Display settings: 320 x 180 (the software renderer's cost grows with the window).
printf '\x40\x01\x00\x00\xb4\x00\x00\x00\x06\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02' \
  > "$work/data/Pelmar/Pelmar/graphics.dat"

# The pad, in game seconds. The first trip: the first-start prompts answered,
# the hub's lesson skipped, start opens the pause menu, confirm takes its travel
# page and the event select's zone, down steps to the drag race, confirm opens
# its details and starts it; its two lessons play; the throttle is held through
# the race; back leaves the results at 90 s, and the hub is back at 90.4 s.
# Every later trip starts from the event select the hub opens again and takes
# 26.4 s.
press() { printf '%s %s 0 %s 0 0\n%s 0 0 %s 0 0\n' "$1" "$2" "${3:-0}" "$(awk -v t="$1" 'BEGIN { printf "%.2f", t + 0.1 }')" "${3:-0}"; }
{
  echo "0 0 0 0 0 0"
  press 17.65 4096; press 18.15 4096; press 18.65 4096; press 20.5 4096
  press 23 16; press 24 4096; press 25 4096; press 27 2; press 28 4096; press 29 4096
  echo "31 0 0 255 0 0"
  echo "72 0 0 0 0 0"
  press 90 8192
  awk -v trips="$trips" 'BEGIN {
    h = 90.42
    for (k = 2; k <= trips; ++k) {
      printf "%.2f 4096 0 0 0 0\n%.2f 0 0 0 0 0\n", h + 1.5, h + 1.6
      printf "%.2f 4096 0 0 0 0\n%.2f 0 0 0 0 0\n", h + 2.5, h + 2.6
      printf "%.2f 0 0 255 0 0\n%.2f 0 0 0 0 0\n", h + 3, h + 24
      printf "%.2f 8192 0 0 0 0\n%.2f 0 0 0 0 0\n", h + 26, h + 26.1
      h += 26.42
    }
    printf "%.2f 0 0 0 0 0\n", h + 60
  }'
} > "$work/trips.pad"

rm -f "$work/pipe"
mkfifo "$work/pipe"
(
  cd "$work/run" || exit 1
  exec env XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy PELMAR_TRACE_FRAMES=1 PELMAR_FIXED_STEP=0.016667 PELMAR_EVENT=hub:green \
    PELMAR_PAD_SCRIPT="$work/trips.pad" "$game" 2>"$work/pipe" >/dev/null
) &
pid=$!
# The watchdog's sleep goes with it, so that nothing holds this script's output
# open after the run.
( trap 'kill "$nap" 2>/dev/null; exit 0' TERM
  sleep $((120 + 60 * trips)) & nap=$!
  wait "$nap" && kill "$pid" 2>/dev/null ) &
watchdog=$!
arrivals=0
declare -a rss
while IFS= read -r line; do
  case "$line" in
    *"27 gaLoadSaveScreen -> 30 gaRaceFacility"*)
      if [ -r "/proc/$pid/status" ]; then
        rss[$arrivals]="$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")"
      fi
      arrivals=$((arrivals + 1))
      # The first arrival is the hub's first load, the next one ends trip 1.
      [ "$arrivals" -gt "$trips" ] && break
      ;;
  esac
done < "$work/pipe"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$watchdog" 2>/dev/null

echo "== resident size of the game over hub <-> race round trips (MB, read as the hub comes back)"
printf "%-28s %10s\n" "hub entries" "resident"
for ((i = 0; i < arrivals; ++i)); do
  case "$i" in 0) label="first hub load" ;; *) label="after round trip $i" ;; esac
  [ -n "${rss[$i]:-}" ] && printf "%-28s %10s\n" "$label" "${rss[$i]}"
done
# Flat: after the first round trip, every later one stays within this many MB
# of it (the engine heap never gives pages back, so its high-water mark may
# still step once while the loads' blocks settle in it).
flat_mb=4
if [ "$arrivals" -gt "$trips" ] && [ -n "${rss[1]:-}" ] && [ -n "${rss[$trips]:-}" ]; then
  highest="${rss[1]}"
  for ((i = 2; i <= trips; ++i)); do
    [ -n "${rss[$i]:-}" ] && highest="$(awk -v a="$highest" -v b="${rss[$i]}" 'BEGIN { print (b > a ? b : a) }')"
  done
  awk -v a="${rss[1]}" -v b="${rss[$trips]}" -v h="$highest" -v n="$trips" -v f="$flat_mb" \
    'BEGIN { printf "after 1 round trip %.1f MB, after %d round trips %.1f MB: %+.1f MB (highest %+.1f MB): %s\n",
             a, n, b, b - a, h - a, (h - a <= f ? "flat (within " f " MB)" : "NOT flat (over " f " MB)") }'
else
  echo "the run stopped after $((arrivals > 0 ? arrivals - 1 : 0)) of $trips round trips"
fi
