#!/usr/bin/env bash
# Builds and runs every Google Benchmark program (Release build). Extra arguments go to each program,
# for example --benchmark_filter=Mean.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ondrel_prepare_machine

build_dir="$ONDREL_BUILD_ROOT/release"
ondrel_configure "$build_dir" Release -DONDREL_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$ONDREL_JOBS" --target ondrel_benchmarks

for program in "$build_dir"/bench/*/*_bench; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
