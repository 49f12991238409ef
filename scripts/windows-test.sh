#!/usr/bin/env bash
# Builds the Windows program and its unit tests (scripts/windows-build.sh) and runs them under Wine
# on a virtual display: the unit tests, then the whole program measuring over a JACK loop.
# Wine runs one program at a time well, so the tests run one after another.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TARNWICK_WINDOWS_BUILD_DIR:-build-windows}}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

bash scripts/windows-build.sh "$build"

# The Wine servers of the test prefixes belong to this run's display: end them with it.
stopWine() {
    for prefix in "$build"/wine-prefix*/; do
        [ -d "$prefix" ] && WINEPREFIX="${prefix%/}" wineserver -k 2>/dev/null || true
    done
}
trap stopWine EXIT

started=$SECONDS
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 900
echo "Windows tests under Wine done in $(( SECONDS - started )) s"
