#!/usr/bin/env bash
# Builds the unit tests, the framework's modules included, with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own and runs them under a virtual display:
# out-of-bounds access, use after free and undefined behaviour such as signed overflow fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TARNWICK_SANITIZE_BUILD_DIR:-build-sanitize}"

started=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCHMARKS=OFF
# Only the unit tests run; the other test programs are built so that CTest can list their cases.
cmake --build "$build" --parallel "$(nproc)" --target TarnwickTests TarnwickJackTests TarnwickHttpsTests
built=$(date +%s)

export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}${UBSAN_OPTIONS:+:}print_stacktrace=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}${LSAN_OPTIONS:+:}suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0"

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 -L unit

echo "Sanitizer build: $((built - started)) s, unit tests under the sanitizers: $(($(date +%s) - built)) s"
