#!/usr/bin/env bash
# Starts the built program, or says why it cannot be shown.
set -euo pipefail
program=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Orvane is built at $program, but there is no display to show its window on" >&2
  echo "(set DISPLAY or WAYLAND_DISPLAY, or run it under xvfb-run)." >&2
  exit 1
fi
exec "$program"
