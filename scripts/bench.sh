#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the benchmarks, and runs them (extra arguments go to
# Google Benchmark, e.g. --benchmark_filter=paste_methods): all of them on Qt's offscreen
# platform, then the paste verbs and the dialog once more on a real X server (Xvfb, Qt's xcb
# platform), the dialog's first showing in a process of its own beside a bare dialog's, then as
# whole processes against a plain text widget: opening and saving a 40 MB
# unit, opening units of 2 to 200,000 lines in a window, typing into them, and batch mode's
# search and long texts; the find bar's searches on one long line; then the plots of
# docs/performance.md, from the data beside them; last the add-in in the Lazarus IDE
# (bench/lazarus_bench.sh: its start with and without the package, and a paste verb's key until
# its text is saved, beside quorvel-host).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# For the benchmarks alone: real key events (XTEST) and the plots.
for package in libxtst-dev gnuplot-nox; do
  if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true) != "install ok installed" ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$package"
  fi
done
cmake -S . -B build-bench -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build-bench --target quorvel_bench quorvel-host plain_text_floor typing_latency \
  dialog_first_showing quorvel-lazarus \
  -j"$(nproc)"
bench=(build-bench/bin/quorvel_bench --benchmark_repetitions=5
       --benchmark_display_aggregates_only=true)
figures=docs/figures  # the plots of docs/performance.md and the data they are drawn from

echo "== Qt's offscreen platform"
QT_QPA_PLATFORM=offscreen "${bench[@]}" "$@"
echo "== Xvfb, Qt's xcb platform"
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
  "${bench[@]}" --benchmark_filter='verb_beside_bare|dialog/' "$@"
echo "== The dialog's first showing, a process per showing, on Xvfb"
bench/dialog_show_bench.sh build-bench 15
echo "== Opening and saving a 40 MB unit"
bench/open_save_bench.sh build-bench
echo "== Opening a unit in a window, on Xvfb"
bench/open_show_bench.sh build-bench 9 "$figures/open_show.dat"
echo "== Typing, on Xvfb"
bench/typing_bench.sh build-bench 21 "$figures/typing.dat"
echo "== Batch mode's search and a long set, against reading alone"
bench/batch_linear_bench.sh build-bench 7 "$figures/batch_linear.dat"
echo "== The find bar's searches on one long line"
bench/find_long_line_bench.sh build-bench "$figures/find_long_line.dat"
bench/plot_figures.sh "$figures"
echo "Plots: $figures/*.png"
echo "== The add-in in Lazarus, on Xvfb"
bench/lazarus_bench.sh build-bench
