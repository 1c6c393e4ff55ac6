#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The find bar's searches on one long line, in process (Qt's offscreen platform), beside their
# floors: "x*" (a match of no length at every character) found forward and backward, beside the
# line's text taken once and one match run through it; Replace All of a word found every nine
# characters, beside the same edits made at places known beforehand (the text widget's own cost).
# Medians of CPU time; a cost in proportion to the line keeps its ratio to the floor as the line
# grows.
#
#   bench/find_long_line_bench.sh [BUILD_DIR [DATA_FILE [MAX_KCHARS]]]   (default build-bench)
#
# With DATA_FILE, the medians go there too, for the plots of scripts/bench.sh. MAX_KCHARS leaves
# out the longer lines (a build whose search grows faster than the line takes hours on them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
data=${2:-}
max=${3:-8192}
sizes=()
for kchars in 4 8 16 32 64 1024 2048 4096 8192; do
  ((kchars <= max)) && sizes+=("$kchars")
done
filter="find/(one_line_floor|empty_matches_forward|empty_matches_backward|replace_all_one_line|replace_known_places_floor)/($(
  IFS='|'; echo "${sizes[*]}"))k_chars\$"
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/quorvel_bench" --benchmark_filter="$filter" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null >"$csv"
# "find/NAME/Kk_chars_median",iterations,real_time,cpu_time,unit,...
rows=$(awk -F, '$1 ~ /_median"$/ {
    split($1, part, "/"); k = part[3]; sub(/k_chars_median"$/, "", k)
    printf "%s %d %.4f\n", part[2], k, $4 }' "$csv" | sort -k2,2n -s)
[[ -z $data ]] || { echo "# what kchars cpu_ms"; echo "$rows"; } >"$data"
echo "One long line: CPU ms (medians of 3) / the ratio to its floor at that length"
awk '{ ms[$1 " " $2] = $3; if (!seen[$2]++) order[++n] = $2 }
     function cell(what, floor, k) {
       if (!((what " " k) in ms)) return sprintf(" %16s", "-")
       if (!((floor " " k) in ms)) return sprintf(" %10.3f/%-5s", ms[what " " k], "-")
       return sprintf(" %10.3f/%-5.1f", ms[what " " k], ms[what " " k] / ms[floor " " k])
     }
     END {
       printf "%8s %10s %16s %16s %12s %16s\n", "kchars", "floor", "x* forward", "x* backward",
         "edits floor", "Replace All"
       for (i = 1; i <= n; ++i) {
         k = order[i]
         forward = cell("empty_matches_forward", "one_line_floor", k)
         backward = cell("empty_matches_backward", "one_line_floor", k)
         replace = cell("replace_all_one_line", "replace_known_places_floor", k)
         edits = ("replace_known_places_floor " k) in ms ? \
           sprintf("%12.3f", ms["replace_known_places_floor " k]) : sprintf("%12s", "-")
         printf "%8d %10.3f%s%s %s%s\n", k, ms["one_line_floor " k], forward, backward, edits,
           replace
       }
     }' <<<"$rows"
