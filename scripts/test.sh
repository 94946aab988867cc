#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under one Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The X server's authority file lives in a folder of this script's own, so
# that the run's result is the tests' alone.
auth_dir="$(mktemp -d)"
trap 'rm -rf "$auth_dir"' EXIT
status=0
xvfb-run -a -f "$auth_dir/Xauthority" -s "-screen 0 1280x768x24" \
  ctest --test-dir build --no-tests=error --output-on-failure -j "$(nproc)" || status=$?
exit "$status"
