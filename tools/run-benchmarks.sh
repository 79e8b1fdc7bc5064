#!/usr/bin/env bash
# Builds and runs every Google Benchmark program (Release build). Extra arguments go to each program,
# for example --benchmark_filter=Mean.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$ONDREL_SOURCE_DIR/tools/setup.sh"
mkdir -p "$CCACHE_DIR"
build_dir="${ONDREL_BUILD_ROOT:-$ONDREL_SOURCE_DIR/build}/release"
cmake -S "$ONDREL_SOURCE_DIR" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$ONDREL_JOBS"

for program in "$build_dir"/bench/*/*_bench; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
