#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opening a unit in a window: quorvel-host FILE from start until its text is first painted,
# beside the floor, the same text shown in a bare QPlainTextEdit (plain_text_floor --show, in
# bench/plain_text_floor.cpp), for units of 2, 10,000, 50,000 and 200,000 lines. Whole
# processes on one Xvfb server, alternating, timed by /usr/bin/time; prints the medians of wall
# time, CPU time (user and system) and peak resident memory, and their ratios.
#
#   bench/open_show_bench.sh [BUILD_DIR [RUNS [DATA_FILE]]]   (default build-bench, 9 runs)
#
# With DATA_FILE, the medians go there too, a line per size, for the plots of scripts/bench.sh.
# The host quits after its first paint because QUORVEL_QUIT_AFTER_FIRST_PAINT is set; the floor
# always does.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-9}
data=${3:-}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/bench/open_show_bench.sh" "$@"
fi
source bench/whole_process.sh
prepare_run "$build"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
[[ -z $data ]] || echo "# lines host_s floor_s host_cpu_s floor_cpu_s host_mib floor_mib" >"$data"

printf 'Opening a unit until its first paint, Xvfb, medians of %d runs\n' "$runs"
printf '%-7s %8s %8s %6s %9s %9s %6s %9s %9s %6s\n' lines "host s" "floor s" ratio \
  "host cpu" "floor cpu" ratio "host MiB" "floor MiB" ratio
for lines in 2 10000 50000 200000; do
  # The example unit (its comments, strings and keywords) repeated, with LF line ends, which
  # both programs keep as they are.
  unit=$work/unit$lines.pas
  { yes "$(tr -d '\r' <examples/gauges.pas)" || true; } | head -n "$lines" >"$unit"
  rm -f "$work/host.runs" "$work/floor.runs"
  # One run of each first, not counted: the unit goes on the recent files, and the disk cache warms.
  measure "$work/warm.runs" env QUORVEL_QUIT_AFTER_FIRST_PAINT=1 "$host" "$unit"
  measure "$work/warm.runs" "$floor" --show "$unit"
  for ((run = 1; run <= runs; ++run)); do
    measure "$work/host.runs" env QUORVEL_QUIT_AFTER_FIRST_PAINT=1 "$host" "$unit"
    measure "$work/floor.runs" "$floor" --show "$unit"
  done
  row=$(awk -v lines="$lines" \
    -v hs="$(median "$work/host.runs" 1)" -v fs="$(median "$work/floor.runs" 1)" \
    -v hc="$(median "$work/host.runs" 3)" -v fc="$(median "$work/floor.runs" 3)" \
    -v hk="$(median "$work/host.runs" 2)" -v fk="$(median "$work/floor.runs" 2)" \
    'BEGIN { printf "%d %.3f %.3f %.3f %.3f %.1f %.1f", lines, hs, fs, hc, fc, hk / 1024, fk / 1024 }')
  [[ -z $data ]] || echo "$row" >>"$data"
  awk '{ printf "%-7d %8.3f %8.3f %6.2f %9.3f %9.3f %6.2f %9.1f %9.1f %6.2f\n",
         $1, $2, $3, $2 / $3, $4, $5, ($5 > 0 ? $4 / $5 : 0), $6, $7, $6 / $7 }' <<<"$row"
done
echo "Targets: time and CPU at most 1.1x the floor, memory at most 1.05x, at every size"
