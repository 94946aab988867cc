#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder beside the
# executables (build/bin) and starts TunoraPlayer on it as the invoking user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/bin/tunora-layout build/bin
if [ -z "${DISPLAY:-}" ]; then
  # The player places its windows and the pointer itself, which needs X11
  # (on a Wayland desktop, XWayland provides DISPLAY).
  echo "No X display: TunoraPlayer needs a graphical session with X11. The program folder is ready in build/bin." >&2
  exit 1
fi
exec ./build/bin/TunoraPlayer
