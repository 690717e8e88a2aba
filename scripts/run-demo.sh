#!/usr/bin/env bash
# Starts the program with the simulated device listed first in the port list.
set -euo pipefail
build="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start it from a desktop session, or under Xvfb: xvfb-run make run" >&2
  exit 1
fi
exec "$build/src/app/gui/du-vozizir-demo"
