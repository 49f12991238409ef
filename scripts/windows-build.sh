#!/usr/bin/env bash
# Builds Tarnwick.exe for 64-bit Windows and its unit tests (TarnwickTests.exe) with MinGW-w64.
# The program lands in BUILD_DIR/Tarnwick_artefacts/Release/Tarnwick.exe (BUILD_DIR defaults to
# build-windows, or $TARNWICK_WINDOWS_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TARNWICK_WINDOWS_BUILD_DIR:-build-windows}}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

started=$SECONDS
bash scripts/windows-deps.sh "$build"
echo "Windows dependencies ready in $(( SECONDS - started )) s"
started=$SECONDS

# A private copy of Debian's framework with the repaint fallback that Wine needs, and a copy of its
# CMake package pointing at that copy. juceaide stays the host's.
juce="$build/juce"
patchfile="$PWD/scripts/windows/juce-vblank-fallback.patch"
stamp="$juce/.patched-$(sha1sum "$patchfile" | cut -c1-12)"
if [ ! -f "$stamp" ]; then
    rm -rf "$juce"
    mkdir -p "$juce"
    cp -r /usr/share/juce/modules "$juce/modules"
    patch -d "$juce/modules" -p1 --binary <"$patchfile"
    cp -r /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 "$juce/cmake"
    sed -i "s|/usr/share/juce/modules|$juce/modules|g" "$juce/cmake/JUCEConfig.cmake"
    touch "$stamp"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64-x86_64.cmake" \
    -DTARNWICK_WINDOWS_PREFIX="$build/third-party/prefix" \
    -DJUCE_DIR="$juce/cmake" \
    -DTARNWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$(nproc)"
echo "Windows build done in $(( SECONDS - started )) s: $(stat -c %s "$build/Tarnwick_artefacts/Release/Tarnwick.exe") bytes in Tarnwick.exe"
