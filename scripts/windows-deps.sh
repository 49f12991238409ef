#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12 and builds the libraries the framework and the
# typeface glue need but Debian does not ship for MinGW (FreeType, libpng, libjpeg-turbo), static,
# from Debian's own source packages. Everything is kept under the build folder, so a rerun is quick.
# Usage: windows-deps.sh BUILD_DIR   (the libraries land in BUILD_DIR/third-party/prefix)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(mkdir -p "$1" && cd "$1" && pwd)"
third="$build/third-party"
prefix="$third/prefix"
toolchain="$PWD/scripts/windows/mingw-w64-x86_64.cmake"

# Beside the Linux build's packages (the host tools, the framework's sources, googletest's sources,
# JACK and the virtual display for the tests under Wine).
bash scripts/deps.sh \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
    wine wine64 dpkg-dev patch

# Source packages come through a private apt state: the machine's apt configuration stays untouched.
apt_dir="$third/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$third/src"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q 'debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/sources/from-sources-list.list"
fi
apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")

fetch() { # source package name; leaves its unpacked tree's path in $tree
    local name="$1" versions v
    tree=$(find "$third/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n 1)
    [ -n "$tree" ] && return 0
    [ -f "$apt_dir/lists/.updated" ] || { apt-get "${apt_private[@]}" update; touch "$apt_dir/lists/.updated"; }
    # The newest security revision's .dsc has been missing from the mirror before: fall back to older ones.
    versions=$(apt-cache "${apt_private[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -Vr | uniq)
    for v in $versions; do
        if (cd "$third/src" && apt-get "${apt_private[@]}" source --download-only "$name=$v"); then
            (cd "$third/src" && dpkg-source --no-check -x "$(ls -t ./"${name}"_*.dsc | head -n 1)")
            tree=$(find "$third/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n 1)
            return 0
        fi
    done
    echo "cannot fetch the source package $name" >&2
    exit 1
}

installed() { [ -f "$third/build/$1/.installed" ]; }

configure() { # source dir, build dir, options...
    local src="$1" out="$2"; shift 2
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_INSTALL_PREFIX="$prefix" -DTARNWICK_WINDOWS_PREFIX="$prefix" \
          -DBUILD_SHARED_LIBS=OFF "$@"
    cmake --build "$out" --parallel "$(nproc)"
    cmake --install "$out"
    touch "$out/.installed"
}

installed libpng || {
    fetch libpng1.6
    configure "$tree" "$third/build/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
}

# The framework reads libjpeg's internal header too, which Debian installs and upstream does not.
installed libjpeg-turbo || {
    fetch libjpeg-turbo
    configure "$tree" "$third/build/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
    cp "$tree/jpegint.h" "$prefix/include/"
}

installed freetype || {
    fetch freetype
    configure "$tree" "$third/build/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# Debian's libgtest-dev ships googletest's sources.
installed googletest || configure /usr/src/googletest "$third/build/googletest" -DBUILD_GMOCK=OFF

