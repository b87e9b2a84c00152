#!/usr/bin/env bash
# Starts the game from the sample data root the build made, with the command-line
# switches after the build folder. The environment (PELMAR_* and SDL_* switches)
# reaches the game as it is, except that relative paths in the path switches name
# files from the folder the command was started in, so they are made absolute
# before changing into the data root.
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$build/run"
if [ ! -x "$build/pelmar" ]; then
  echo "the game binary was not built: $build/pelmar" >&2
  exit 1
fi
start="$PWD"
for name in PELMAR_PAD_SCRIPT PELMAR_KEY_SCRIPT PELMAR_AUDIO_CAPTURE; do
  value="${!name:-}"
  if [ -n "$value" ] && [ "${value#/}" = "$value" ]; then
    export "$name=$start/$value"
  fi
done
mkdir -p "$root"
cd "$root"
exec "$build/pelmar" "${@:2}"
