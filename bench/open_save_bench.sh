#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opening and saving a 40 MB CRLF unit with quorvel-host in batch mode, beside the floor: the
# same text loaded into a plain QPlainTextEdit and handed back (bench/plain_text_floor.cpp).
# Whole processes, alternating, timed by /usr/bin/time; prints the medians and their ratios.
#
#   bench/open_save_bench.sh [BUILD_DIR [RUNS]]    (default build-bench, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}
source bench/whole_process.sh
prepare_run "$build"

# The example unit repeated to 40 MB, every line ending in CR LF: $(...) drops the final LF, and
# yes puts one back after each copy.
unit=$(cat examples/gauges.pas)
copies=$((40000000 / $(wc -c <examples/gauges.pas)))
{ yes "$unit" || true; } | head -n $((copies * $(wc -l <examples/gauges.pas))) >"$work/unit.pas"
cp "$work/unit.pas" "$work/original.pas"
printf 'save "%s"\n' "$work/unit.pas" >"$work/save.script"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

for ((run = 1; run <= runs; ++run)); do
  measure "$work/host.runs" "$host" --batch "$work/save.script" "$work/unit.pas"
  cmp -s "$work/unit.pas" "$work/original.pas" || { echo "the saved unit differs" >&2; exit 1; }
  measure "$work/floor.runs" "$floor" "$work/original.pas" "$work/floor.pas"
done

host_s=$(median "$work/host.runs" 1)
floor_s=$(median "$work/floor.runs" 1)
host_kb=$(median "$work/host.runs" 2)
floor_kb=$(median "$work/floor.runs" 2)
awk -v hs="$host_s" -v fs="$floor_s" -v hk="$host_kb" -v fk="$floor_kb" -v runs="$runs" \
    -v size="$(wc -c <"$work/original.pas")" 'BEGIN {
  printf "Open and save of a %.1f MB CR LF unit, medians of %d runs\n", size / 1e6, runs
  printf "%-34s %10s %16s\n", "", "time (s)", "peak RSS (MiB)"
  printf "%-34s %10.2f %16.1f\n", "quorvel-host --batch (save)", hs, hk / 1024
  printf "%-34s %10.2f %16.1f\n", "plain QPlainTextEdit (floor)", fs, fk / 1024
  printf "%-34s %10.2f %16.2f\n", "host / floor", hs / fs, hk / fk
  printf "Targets: time at most 1.5x the floor (%s), memory at most 1.3x (%s)\n",
         hs / fs <= 1.5 ? "met" : "missed", hk / fk <= 1.3 ? "met" : "missed"
}'
