# SPDX-License-Identifier: MIT
# What the whole-process benchmarks share; sourced by them, with $work their scratch folder.

require_programs() {  # exits unless every argument is an executable
  for program; do
    [[ -x $program ]] || { echo "missing $program: build it first (scripts/bench.sh does)" >&2; exit 1; }
  done
}

prepare_run() {  # sets $host and $floor from build folder $1, and $work, gone when the script ends
  host=$1/bin/quorvel-host
  floor=$1/bin/plain_text_floor
  require_programs "$host" "$floor"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

measure() {  # appends "seconds kilobytes cpu-seconds" of one run of the command after $1 to $1
  local into=$1 start end
  shift
  # The shell's own `times`, not in a subshell, which would count only its own children: the
  # second line is the CPU time of every finished child, so the difference is this run's.
  times >"$work/times.before"
  start=$EPOCHREALTIME  # a builtin: nothing forked inside the timed span
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  end=$EPOCHREALTIME
  times >"$work/times.after"
  awk -v start="$start" -v end="$end" -v kb="$(tail -n 1 "$work/time")" '
    function sec(t) { split(t, p, "m"); return p[1] * 60 + p[2] }
    FNR == 2 { cpu[FILENAME] = sec($1) + sec($2) }
    END { printf "%.4f %d %.4f\n", end - start, kb, cpu[ARGV[2]] - cpu[ARGV[1]] }' \
    "$work/times.before" "$work/times.after" >>"$into"
}

median() {  # column $2 of file $1
  sort -g -k"$2" "$1" | awk -v column="$2" '{ v[NR] = $column } END { print v[int((NR + 1) / 2)] }'
}
