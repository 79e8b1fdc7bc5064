#!/usr/bin/env bash
# Builds everything and runs every test: the regular build (unit, GUI and host tests), the Debian package and user
# tarball made from it and checked, the concurrency tests under ThreadSanitizer, then the unit and GUI tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
# Works from a fresh clone on a fresh Debian 12 machine as root.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ondrel_prepare_machine

release_dir="$ONDREL_BUILD_ROOT/release"
sanitizer_dir="$ONDREL_BUILD_ROOT/sanitizers"
thread_sanitizer_dir="$ONDREL_BUILD_ROOT/thread-sanitizer"

echo "== Release build"
ondrel_configure "$release_dir" Release -DONDREL_BUILD_BENCHMARKS=ON
cmake --build "$release_dir" --parallel "$ONDREL_JOBS"

echo "== Tests (release)"
# GUI tests that open real windows run under a virtual display.
ondrel_with_display ctest --test-dir "$release_dir" --output-on-failure --parallel "$ONDREL_JOBS" --timeout 600

echo "== Packages (the Debian package and the user tarball from the release build, checked as users get them)"
bash "$ONDREL_SOURCE_DIR/tools/package.sh"
ondrel_with_display bash "$ONDREL_SOURCE_DIR/tests/package/check-packages.sh" "$release_dir"

echo "== ThreadSanitizer build (the programs whose tests run threads against each other)"
ondrel_configure "$thread_sanitizer_dir" RelWithDebInfo -DONDREL_THREAD_SANITIZER=ON -DONDREL_BUILD_BENCHMARKS=OFF
cmake --build "$thread_sanitizer_dir" --parallel "$ONDREL_JOBS" --target history_concurrency_tests processor_tests \
    editor_concurrency_tests plot_render_thread_tests

echo "== Tests (ThreadSanitizer)"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir "$thread_sanitizer_dir" --output-on-failure --timeout 900 \
    --tests-regex "HistoryConcurrency|HistoryBuffer|RefitWorker|AudioPath|Recording|EditorConcurrency|PlotRenderThread|EditorRenderThread|TestSignalRecorder|TestSignalFollowerTest.Recognises"

echo "== Sanitizer build"
# -O1 with line tables only: reports keep their file and line, and a cold build of JUCE's modules takes far less time.
ondrel_configure "$sanitizer_dir" RelWithDebInfo -DONDREL_SANITIZERS=ON -DONDREL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# Only the test programs: the host checks load the bundle into non-sanitized hosts, so the bundle, the stand-alone
# app and the host program are not built here.
cmake --build "$sanitizer_dir" --parallel "$ONDREL_JOBS" --target ondrel_test_programs

echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$ONDREL_SOURCE_DIR/tools/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ONDREL_SOURCE_DIR/tools/lsan.supp"
# The audio-interface tests (label jack) run once, in the release stage: they depend on keeping up with the dummy JACK
# server's periods, which the sanitizers slow several times; the signal player they drive is in the unit tests here.
ondrel_with_display ctest --test-dir "$sanitizer_dir" --output-on-failure --parallel "$ONDREL_JOBS" --timeout 900 \
    --label-exclude "host|jack"
