#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The property dialog's first showing, fairly: a whole process per showing, so that neither
# dialog profits from what the other loaded. dialog_first_showing (bench/dialog_first_showing.cpp)
# shows the editor window with the module loaded, then either the property dialog through Set
# Properties... or the bare dialog of the same 17 controls, made on its showing, ten times, and
# reports its own first and tenth showing, from the call to the end of the dialog's first paint.
# The two sides run in turn on one Xvfb server, one run of each not counted first; prints the
# medians and their ratios.
#
#   bench/dialog_show_bench.sh [BUILD_DIR [RUNS [MODULE]]]   (default build-bench, 15 runs, the
#                                                              module built in BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-15}
module=${3:-$PWD/$build/bin/libquorvel.so}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/bench/dialog_show_bench.sh" "$@"
fi
program=$build/bin/dialog_first_showing
[[ -x $program ]] || { echo "missing $program: build it first (scripts/bench.sh does)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config

show() {  # appends "first_ms tenth_ms" of one process showing side $1 to file $2
  "$program" "$1" 10 "$module" >>"$2"
}
median() {  # column $2 of file $1
  sort -g -k"$2" "$1" | awk -v column="$2" '{ v[NR] = $column } END { print v[int((NR + 1) / 2)] }'
}

show module "$work/warm"
show bare "$work/warm"
for ((run = 1; run <= runs; ++run)); do
  show module "$work/module"
  show bare "$work/bare"
done
printf 'The dialog until its first paint, a process per showing, Xvfb, medians of %d runs\n' "$runs"
printf '%-8s %12s %10s %6s\n' showing "dialog ms" "bare ms" ratio
for column in 1 2; do
  awk -v name="$([[ $column == 1 ]] && echo first || echo tenth)" \
    -v m="$(median "$work/module" "$column")" -v b="$(median "$work/bare" "$column")" \
    'BEGIN { printf "%-8s %12.3f %10.3f %6.2f\n", name, m, b, m / b }'
done
echo "Target: at most 1.1x the bare dialog"
