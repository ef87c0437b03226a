#!/bin/sh
# Runs each fuzz target for SECONDS from the seed corpus in fuzz/corpus (which
# it reads but never changes). A crash, a sanitizer report, a leak or a
# timeout fails the run, and the input that caused it is printed in hex, so
# that the log alone reproduces it.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -u
build=${1:?build directory}
seconds=${2:?seconds}
fuzz=$(cd "$(dirname "$0")" && pwd)
failed=0
for target in browser console check walk lsp; do
  work="$build/fuzz-run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # New inputs go to the first directory, the scratch corpus.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$fuzz/corpus/$target" >"$work/log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  units=$(sed -n 's/^stat::new_units_added: *//p' "$work/log")
  echo "fuzz_$target: ${runs:-?} runs in $seconds s, ${speed:-?} exec/s, ${units:-?} new inputs, status $rc"
  if [ "$rc" -ne 0 ] || grep -q "ERROR: \(AddressSanitizer\|LeakSanitizer\|libFuzzer\)\|runtime error:" "$work/log"; then
    failed=1
    echo "fuzz_$target FAILED; its report:"
    report=$(sed -n '/ERROR: \|^FAULT: \|ALARM: \|runtime error: \|deadly signal/,$p' "$work/log" | head -n 200)
    if [ -n "$report" ]; then echo "$report"; else tail -n 60 "$work/log"; fi
    for input in "$work"/artifacts/*; do
      [ -f "$input" ] || continue
      echo "reproducer $input ($(wc -c <"$input") bytes), run it with: $build/fuzz/fuzz_$target FILE"
      od -A d -t x1 -v "$input" | head -n 400
    done
  fi
done
exit $failed
