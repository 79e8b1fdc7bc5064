#!/usr/bin/env bash
# Builds everything and runs every test: the regular build (unit, GUI and host tests), the concurrency tests under
# ThreadSanitizer, then the unit and GUI tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Works from a fresh clone on a fresh Debian 12 machine as root.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$ONDREL_SOURCE_DIR/tools/setup.sh"
mkdir -p "$CCACHE_DIR"

build_root="${ONDREL_BUILD_ROOT:-$ONDREL_SOURCE_DIR/build}"
release_dir="$build_root/release"
sanitizer_dir="$build_root/sanitizers"
thread_sanitizer_dir="$build_root/thread-sanitizer"

echo "== Release build"
cmake -S "$ONDREL_SOURCE_DIR" -B "$release_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$release_dir" --parallel "$ONDREL_JOBS"

echo "== Tests (release)"
# GUI tests that open real windows run under a virtual display.
xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
    ctest --test-dir "$release_dir" --output-on-failure --parallel "$ONDREL_JOBS" --timeout 600

echo "== ThreadSanitizer build (the programs whose tests run threads against each other)"
cmake -S "$ONDREL_SOURCE_DIR" -B "$thread_sanitizer_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DONDREL_THREAD_SANITIZER=ON -DONDREL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$thread_sanitizer_dir" --parallel "$ONDREL_JOBS" --target history_concurrency_tests processor_tests

echo "== Tests (ThreadSanitizer)"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir "$thread_sanitizer_dir" --output-on-failure --timeout 900 \
    --tests-regex "HistoryConcurrency|HistoryBuffer|RefitWorker|AudioPath|Recording"

echo "== Sanitizer build"
cmake -S "$ONDREL_SOURCE_DIR" -B "$sanitizer_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DONDREL_SANITIZERS=ON -DONDREL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitizer_dir" --parallel "$ONDREL_JOBS"

echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$ONDREL_SOURCE_DIR/tools/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ONDREL_SOURCE_DIR/tools/lsan.supp"
xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
    ctest --test-dir "$sanitizer_dir" --output-on-failure --parallel "$ONDREL_JOBS" --timeout 900 --label-exclude host
