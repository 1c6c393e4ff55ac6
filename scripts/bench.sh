#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the benchmarks, and runs them (extra arguments go to
# Google Benchmark, e.g. --benchmark_filter=paste_methods): all of them on Qt's offscreen
# platform, then the paste verbs once more on a real X server (Xvfb, Qt's xcb platform), then
# opening and saving a 40 MB unit against a plain text widget, as whole processes; then the add-in
# in the Lazarus IDE (bench/lazarus_bench.sh: its start with and without the package, and a paste
# verb's key until its text is saved, beside quorvel-host).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build-bench --target quorvel_bench quorvel-host plain_text_floor quorvel-lazarus \
  -j"$(nproc)"
bench=(build-bench/bin/quorvel_bench --benchmark_repetitions=5
       --benchmark_display_aggregates_only=true)

echo "== Qt's offscreen platform"
QT_QPA_PLATFORM=offscreen "${bench[@]}" "$@"
echo "== Xvfb, Qt's xcb platform"
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
  "${bench[@]}" --benchmark_filter=verb_beside_bare "$@"
echo "== Opening and saving a 40 MB unit"
bench/open_save_bench.sh build-bench
echo "== Opening a unit in a window, on Xvfb"
bench/open_show_bench.sh build-bench
echo "== The add-in in Lazarus, on Xvfb"
bench/lazarus_bench.sh build-bench
