#!/usr/bin/env bash
# Starts the game from the sample data root the build made.
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$build/run"
if [ ! -x "$build/pelmar" ]; then
  echo "the game binary was not built: $build/pelmar" >&2
  exit 1
fi
mkdir -p "$root"
cd "$root"
exec "$build/pelmar" "${@:2}"
