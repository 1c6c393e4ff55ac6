#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# From a key press to its character painted (typing_latency, bench/typing_latency.cpp): the
# editor window beside a bare QPlainTextEdit with the same text, in one process on Xvfb, one key
# with the caret in the middle and at the end of units of 2, 10,000, 50,000 and 200,000 lines,
# and 100 keys at once (a held key) at the end. Prints the medians in milliseconds and their
# ratio.
#
#   bench/typing_bench.sh [BUILD_DIR [SAMPLES [DATA_FILE]]]   (default build-bench, 21 samples)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
samples=${2:-21}
data=${3:-}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/bench/typing_bench.sh" "$@"
fi
source bench/whole_process.sh
typing=$build/bin/typing_latency
require_programs "$typing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
[[ -z $data ]] || echo "# lines where host_ms floor_ms" >"$data"

printf 'A key press to its character painted, Xvfb, medians of %d samples each\n' "$samples"
printf '%-7s %-7s %10s %10s %7s\n' lines caret "host ms" "floor ms" ratio
for lines in 2 10000 50000 200000; do
  unit=$work/unit$lines.pas
  { yes "$(tr -d '\r' <examples/gauges.pas)" || true; } | head -n "$lines" >"$unit"
  for where in middle end hold; do
    read -r host_ms floor_ms ratio < <("$typing" "$unit" "$where" "$samples" 2>"$work/stderr" ||
      { cat "$work/stderr" >&2; exit 1; })
    printf '%-7d %-7s %10.3f %10.3f %7.2f\n' "$lines" "$where" "$host_ms" "$floor_ms" "$ratio"
    [[ -z $data ]] || echo "$lines $where $host_ms $floor_ms" >>"$data"
  done
done
echo "Target: at most 1.1x the plain widget (hold: 100 keys sent at once, until the last is painted)"
