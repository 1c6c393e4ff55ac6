#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: once in the normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# Every option each build relies on is set here, so that whatever configured these folders before
# (scripts/run.sh turns the tests off in build/) cannot leave a suite out; and ctest fails when it
# finds no test at all.
cmake -S . -B build -DQUORVEL_DEVELOPER=ON -DQUORVEL_TESTS=ON -DQUORVEL_SANITIZE=OFF \
  -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build-sanitize -DQUORVEL_DEVELOPER=ON -DQUORVEL_TESTS=ON -DQUORVEL_SANITIZE=ON \
  -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"

# The generator, the source-file codec and the script parser under libFuzzer, each for a bounded
# time (clang only; this build holds nothing else).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUORVEL_DEVELOPER=OFF -DQUORVEL_TESTS=ON \
  -DQUORVEL_SANITIZE=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target generator_fuzzer source_codec_fuzzer batch_script_fuzzer
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -R fuzz
