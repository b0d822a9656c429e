#!/usr/bin/env bash
# Runs every benchmark program of a release build.
set -euo pipefail
build=$1
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program"
done
