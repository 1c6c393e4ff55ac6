#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The add-in in Lazarus, as whole processes on one Xvfb server under openbox:
#  1. the GTK 2 IDE's start until its source editor is shown, rebuilt with the Quorvel package
#     beside the same IDE rebuilt without it (bench/lazarus_start.sh, alternating, /usr/bin/time);
#  2. a Paste verb's key until its text is in the editor, in the IDE and in quorvel-host: the
#     verb (Paste Private) and Ctrl+S, until the unit on disk has grown, beside a typed character
#     and Ctrl+S in the same editor.
# Prints medians and ratios.
#
#   bench/lazarus_bench.sh [BUILD_DIR [RUNS]]    (default build-bench, 7 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-7}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/bench/lazarus_bench.sh" "$build" "$runs"
fi
source bench/whole_process.sh
host=$build/bin/quorvel-host
require_programs "$host" "$build/bin/libquorvel-lazarus.so"
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb HOME=$work
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
trap 'kill $openbox 2>/dev/null || true; rm -rf "$work"' EXIT
until xdotool get_desktop >/dev/null 2>&1; do sleep 0.1; done

ides=$build/lazarus-ide
package=$build/lazarus/package/quorvel_lazarus.lpk
echo "Rebuilding the IDE with and without the package (about a minute each)"
tests/lazarus/rebuild_ide.sh "$ides/with" "$package" >"$work/with.log" 2>&1 ||
  { tail -20 "$work/with.log" >&2; exit 1; }
tests/lazarus/rebuild_ide.sh "$ides/without" >"$work/without.log" 2>&1 ||
  { tail -20 "$work/without.log" >&2; exit 1; }
cp examples/gauges.pas "$work/gauges.pas"

printf '\nThe IDE from start until its source editor is shown, medians of %d runs\n' "$runs"
for ((run = 1; run <= runs; ++run)); do
  measure "$work/with.runs" bench/lazarus_start.sh "$ides/with" "$work/gauges.pas"
  measure "$work/without.runs" bench/lazarus_start.sh "$ides/without" "$work/gauges.pas"
done
awk -v ws="$(median "$work/with.runs" 1)" -v os="$(median "$work/without.runs" 1)" \
    -v wk="$(median "$work/with.runs" 2)" -v ok="$(median "$work/without.runs" 2)" 'BEGIN {
  printf "%-18s %10s %12s\n", "", "time (s)", "memory (MiB)"
  printf "%-18s %10.2f %12.1f\n", "with the package", ws, wk / 1024
  printf "%-18s %10.2f %12.1f\n", "without it", os, ok / 1024
  printf "%-18s %10.2f %+12.1f\n", "ratio, difference", ws / os, (wk - ok) / 1024
}'
echo "Target: at most 1.05x the time and 25 MiB more memory"

# Microseconds from the keys to the unit on disk being longer than it was.
keys_until_grown() {  # unit, then the keys
  local unit=$1 size start
  shift
  size=$(stat -c %s "$unit")
  start=$(date +%s%N)
  xdotool key "$@"
  while [[ $(stat -c %s "$unit") == "$size" ]]; do :; done
  echo $((($(date +%s%N) - start) / 1000))
}

# Runs of each kind of edit in one editor whose window is active: $1 the unit, $2 the window.
edits() {
  local unit=$1 kind=$2
  for ((run = 1; run <= runs; ++run)); do
    keys_until_grown "$unit" ctrl+alt+3 ctrl+s >>"$work/$kind.verb"
    keys_until_grown "$unit" x ctrl+s >>"$work/$kind.typed"
  done
}

cp examples/gauges.pas "$work/ide.pas"
config=$work/ide-config
cp -r "$ides/with/config/." "$config/"
"$ides/with/lazarus/lazarus" --pcp="$config" "$work/ide.pas" >/dev/null 2>&1 &
ide=$!
editor=$(xdotool search --sync --onlyvisible --name '^Source Editor$' | head -n 1)
xdotool windowactivate --sync "$editor"
edits "$work/ide.pas" ide
kill "$ide"; wait "$ide" || true

cp examples/gauges.pas "$work/host.pas"
"$host" "$work/host.pas" >/dev/null 2>&1 &
quorvel_host=$!
editor=$(xdotool search --sync --onlyvisible --name '^host\.pas - Quorvel Host$' | head -n 1)
xdotool windowactivate --sync "$editor"
edits "$work/host.pas" host
kill "$quorvel_host"; wait "$quorvel_host" || true

printf '\nA key until its text is saved (Ctrl+S after it), microseconds, medians of %d runs\n' "$runs"
printf '%-14s %14s %14s %8s\n' "" "Paste Private" "a typed x" ratio
for kind in ide host; do
  awk -v name="$([[ $kind == ide ]] && echo Lazarus || echo quorvel-host)" \
      -v verb="$(median "$work/$kind.verb" 1)" -v typed="$(median "$work/$kind.typed" 1)" 'BEGIN {
    printf "%-14s %14d %14d %8.2f\n", name, verb, typed, verb / typed
  }'
done
