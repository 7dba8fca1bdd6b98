#!/usr/bin/env bash
# Installs the Debian 12 packages the editor needs to build, run and test, only when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libasound2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsoxr-dev libfftw3-dev libeigen3-dev nlohmann-json3-dev liblzo2-dev
    fonttools fonts-noto-cjk python3 python3-numpy python3-scipy
    xvfb xauth x11-apps netpbm
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
