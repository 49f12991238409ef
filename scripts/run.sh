#!/usr/bin/env bash
# Builds Tarnwick and starts it. Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TARNWICK_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$(nproc)" --target Tarnwick

exec "$build/Tarnwick_artefacts/Release/Tarnwick"
