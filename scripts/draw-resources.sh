#!/usr/bin/env bash
# Paints the program's pictures into src/app/resources. Needs qt6-base-dev and a CJK font
# (fonts-wqy-microhei); run it again after changing scripts/draw-resources/main.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S scripts/draw-resources -B "$build" -G Ninja >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/draw-resources" src/app/resources
