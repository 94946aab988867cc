#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under one Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1280x768x24" \
  ctest --test-dir build --no-tests=error --output-on-failure -j "$(nproc)"
