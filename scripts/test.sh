#!/usr/bin/env bash
# Builds Tarnwick with its tests and benchmarks and runs every test. Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TARNWICK_BUILD_DIR:-build}"
# The options are set every time: run.sh shares the build folder and switches the tests off there.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)"

# GUI tests need a display; the tests start their own JACK servers under fresh names. Finding no
# tests is a failure, not a pass.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 --no-tests=error

# The unit tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/sanitize.sh

# The file readers under coverage-guided fuzzing, a bounded time each.
bash scripts/fuzz.sh

# The Windows program: its unit tests and an end-to-end measurement under Wine.
bash scripts/windows-test.sh
