#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed.
# As root it installs what is missing; otherwise it names the missing packages and fails.
#   scripts/setup.sh              what the normal build needs
#   scripts/setup.sh --sanitize   and clang, which the sanitizer build uses
#   scripts/setup.sh --fuzz       and clang with its libFuzzer runtime, for the fuzz targets
set -euo pipefail

packages=(g++ cmake make pkg-config nlohmann-json3-dev libzstd-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev)
if [ "${1:-}" = "--sanitize" ]; then
    packages+=(clang)
elif [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
