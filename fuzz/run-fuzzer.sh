#!/usr/bin/env bash
# Fuzzes one target by hand for a while, then merges what it found into the
# target's corpus here, keeping only inputs that add coverage.
#   fuzz/run-fuzzer.sh BUILD_DIR TARGET SECONDS [WORK_DIR]
# A finding stops libFuzzer; the run then starts again from the grown corpus
# until the time is up. Findings are kept as WORK_DIR/TARGET/crash-* files,
# the logs as WORK_DIR/TARGET/run-*.log.
set -euo pipefail

build_dir=$1
target=$2
seconds=$3
work_dir=${4:-/tmp/orvexa-fuzz}
here="$(cd "$(dirname "$0")" && pwd)"
program="$build_dir/bin/$target"
corpus="$here/corpus/$target"
work="$work_dir/$target"

case "$target" in
  protocol_fuzzer) max_len=1024 ;;
  settings_file_fuzzer) max_len=512 ;;
  capture_file_fuzzer) max_len=8192 ;;
  *) max_len=64 ;;
esac

mkdir -p "$work/corpus"
cp -n "$corpus"/* "$work/corpus/" 2>/dev/null || true
end=$((SECONDS + seconds))
run=0
while [ $SECONDS -lt $end ]; do
  run=$((run + 1))
  "$program" -jobs=1 -workers=1 -max_len=$max_len -timeout=10 -print_final_stats=1 \
    -max_total_time=$((end - SECONDS)) -artifact_prefix="$work/" "$work/corpus" \
    > "$work/run-$run.log" 2>&1 || true
  # With -jobs libFuzzer writes the run's own log beside the working folder.
  if [ -f fuzz-0.log ]; then
    mv fuzz-0.log "$work/run-$run.log"
  fi
done

"$program" -merge=1 "$corpus" "$work/corpus" > "$work/merge.log" 2>&1
grep -h -E "stat::number_of_executed_units|stat::new_units_added|DONE|ERROR|invariant" \
  "$work"/run-*.log || true
tail -n 1 "$work/merge.log"
ls "$work" | grep -E '^(crash|leak|timeout|oom)-' || echo "no findings"
