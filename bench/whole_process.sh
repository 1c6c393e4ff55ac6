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
  local into=$1
  shift
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  awk '{ print $1, $2, $3 + $4 }' "$work/time" >>"$into"
}

median() {  # column $2 of file $1
  sort -g -k"$2" "$1" | awk -v column="$2" '{ v[NR] = $column } END { print v[int((NR + 1) / 2)] }'
}
