#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder beside the
# executables (build/bin) and starts TunoraPlayer on it as the invoking user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/bin/tunora-layout build/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: TunoraPlayer needs a graphical session (X11). The program folder is ready in build/bin." >&2
  exit 1
fi
exec ./build/bin/TunoraPlayer
