#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks, and runs them: the Google Benchmark suite
# (extra arguments go to it, e.g. --benchmark_filter=paste_methods), then opening and saving a
# 40 MB unit against a plain text widget, as whole processes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build-bench --target quorvel_bench quorvel-host plain_text_floor -j"$(nproc)"
build-bench/bin/quorvel_bench --benchmark_repetitions=5 --benchmark_display_aggregates_only=true "$@"
bench/open_save_bench.sh build-bench
