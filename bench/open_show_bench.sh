#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opening a unit in a window: quorvel-host FILE from start until its text is first painted,
# beside the floor, the same text shown in a bare QPlainTextEdit (plain_text_floor --show, in
# bench/plain_text_floor.cpp), for units of 10,000, 50,000 and 200,000 lines. Whole processes on one Xvfb server, alternating,
# timed by /usr/bin/time; prints the medians and their ratios.
#
#   bench/open_show_bench.sh [BUILD_DIR [RUNS]]    (default build-bench, 7 runs)
#
# The host quits after its first paint because QUORVEL_QUIT_AFTER_FIRST_PAINT is set; the floor
# always does.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-7}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/bench/open_show_bench.sh" "$build" "$runs"
fi
source bench/whole_process.sh
prepare_run "$build"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work

printf 'Opening a unit until its first paint, Xvfb, medians of %d runs\n' "$runs"
printf '%-8s %12s %12s %8s %14s %14s %8s\n' lines "host (s)" "floor (s)" ratio \
  "host (MiB)" "floor (MiB)" ratio
for lines in 10000 50000 200000; do
  # The example unit (its comments, strings and keywords) repeated, with LF line ends, which
  # both programs keep as they are.
  unit=$work/unit$lines.pas
  { yes "$(tr -d '\r' <examples/gauges.pas)" || true; } | head -n "$lines" >"$unit"
  rm -f "$work/host.runs" "$work/floor.runs"
  for ((run = 1; run <= runs; ++run)); do
    measure "$work/host.runs" env QUORVEL_QUIT_AFTER_FIRST_PAINT=1 "$host" "$unit"
    measure "$work/floor.runs" "$floor" --show "$unit"
  done
  awk -v lines="$lines" -v hs="$(median "$work/host.runs" 1)" -v fs="$(median "$work/floor.runs" 1)" \
      -v hk="$(median "$work/host.runs" 2)" -v fk="$(median "$work/floor.runs" 2)" 'BEGIN {
    printf "%-8d %12.3f %12.3f %8.2f %14.1f %14.1f %8.2f\n",
           lines, hs, fs, hs / fs, hk / 1024, fk / 1024, hk / fk
  }'
done
echo "Target at 200,000 lines: time and memory at most 1.1x the floor"
