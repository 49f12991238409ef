#!/usr/bin/env bash
# Installs what building, running and testing Tarnwick needs on Debian 12, and the further packages
# named as arguments.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libasound2-plugins libjack-jackd2-dev jackd2
    libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
    libxrender-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool imagemagick
    openssl ca-certificates python3 util-linux mount
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# jackd2 asks whether to enable realtime scheduling; the answer does not matter for root.
