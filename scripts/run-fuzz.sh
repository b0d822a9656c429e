#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds, one after another, and
# prints what each did. Each target grows its own corpus in <build>/corpus/<name>, starting from
# fuzz/seeds/<name>; an input that fails is written to <build>/artifacts/<name>/.
#   scripts/run-fuzz.sh <build> <seconds>
set -euo pipefail
build=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
failed=0
summary=()
for seeds in "$source_dir"/fuzz/seeds/*/; do
  name=$(basename "$seeds")
  program=$build/fuzz/fuzz_$name
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  log=$build/logs/$name.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "== $name ($seconds s)"
  status=ok
  # A single input that takes more than 10 s counts as a hang.
  if ! "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1; then
    status=FAILED
    failed=1
    tail -n 30 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*/[0-9a-zA-Z]*' "$log" | tail -n 1)
  summary+=("$(printf '%-18s %-6s %12s runs %8s/s  %s' "$name" "$status" "${runs:-?}" \
    "${speed:-?}" "${coverage:-?}")")
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
