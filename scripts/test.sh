#!/usr/bin/env bash
# Builds Tarnwick with its tests and benchmarks and runs every test. Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TARNWICK_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"

# GUI tests need a display; the tests start their own JACK servers under fresh names.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# The Windows program: its unit tests and an end-to-end measurement under Wine.
bash scripts/windows-test.sh
