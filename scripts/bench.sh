#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks, and runs them (extra arguments go to
# Google Benchmark, e.g. --benchmark_filter=paste_methods).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build-bench --target quorvel_bench -j"$(nproc)"
exec build-bench/bin/quorvel_bench --benchmark_repetitions=5 --benchmark_display_aggregates_only=true "$@"
