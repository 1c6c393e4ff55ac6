#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Batch mode's own work against reading alone, as whole processes (Qt's offscreen platform),
# alternating, timed by /usr/bin/time; prints the medians:
#
# - caret after "nothere" on a unit of one long line that ends in it, beside the same unit opened
#   by a script of one comment: the search's own cost is the difference, which must grow in
#   proportion to the line (the open itself is the text widget's cost, paid by the floor too);
# - a script of one long set ClassName "AAA..." line, beside a script of the same size that is
#   one comment (reading it): at most 1.5x its time and memory.
#
#   bench/batch_linear_bench.sh [BUILD_DIR [RUNS [DATA_FILE]]]   (default build-bench, 3 runs)
#
# With DATA_FILE, the medians go there too, for the plots of scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-3}
data=${3:-}
source bench/whole_process.sh
prepare_run "$build"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
[[ -z $data ]] || echo "# what MB with_s alone_s with_mib alone_mib" >"$data"

printf 'caret after "nothere" at the end of one long line; set of a long text; medians of %d runs\n' "$runs"
printf '%-24s %6s %9s %9s %6s %10s %10s %6s\n' "" MB "with s" "alone s" ratio "with MiB" \
  "alone MiB" ratio
printf '# nothing\n' >"$work/comment.script"
printf 'caret after "nothere"\n' >"$work/caret.script"
compare() {  # label, megabytes, then the two commands' files of runs; prints and keeps a row
  local row
  row=$(awk -v what="$1" -v mb="$2" -v ws="$(median "$3" 1)" -v as="$(median "$4" 1)" \
    -v wk="$(median "$3" 2)" -v ak="$(median "$4" 2)" \
    'BEGIN { printf "%s %d %.3f %.3f %.1f %.1f", what, mb, ws, as, wk / 1024, ak / 1024 }')
  [[ -z $data ]] || echo "$row" >>"$data"
  awk '{ printf "%-24s %6d %9.3f %9.3f %6.2f %10.1f %10.1f %6.2f\n",
         $1, $2, $3, $4, $3 / $4, $5, $6, $5 / $6 }' <<<"$row"
}

for mb in 4 8 16; do
  unit=$work/line$mb.pas
  { head -c $((mb * 1000000)) /dev/zero | tr '\0' x; printf 'nothere\n'; } >"$unit"
  rm -f "$work/with.runs" "$work/alone.runs"
  for ((run = 1; run <= runs; ++run)); do
    measure "$work/with.runs" "$host" --batch "$work/caret.script" "$unit"
    measure "$work/alone.runs" "$host" --batch "$work/comment.script" "$unit"
  done
  compare caret_after_long_line "$mb" "$work/with.runs" "$work/alone.runs"
done

for mb in 6 30 60; do
  { printf 'set ClassName "'; head -c $((mb * 1000000)) /dev/zero | tr '\0' A; printf '"\n'; } \
    >"$work/set.script"
  { printf '# t ClassName "'; head -c $((mb * 1000000)) /dev/zero | tr '\0' A; printf '"\n'; } \
    >"$work/read.script"
  rm -f "$work/with.runs" "$work/alone.runs"
  for ((run = 1; run <= runs; ++run)); do
    measure "$work/with.runs" "$host" --batch "$work/set.script"
    measure "$work/alone.runs" "$host" --batch "$work/read.script"
  done
  compare set_long_text "$mb" "$work/with.runs" "$work/alone.runs"
done
echo "Targets: the search's cost in proportion to the line; a long set at most 1.5x reading it"
