#!/bin/sh
# Installs, from Debian 12's packages, whatever the build and the tests need and is missing;
# with --fuzz, also clang and its sanitizer and libFuzzer runtimes for the fuzz targets.
set -eu

packages="g++ cmake ninja-build pkg-config juce-modules-source libgtest-dev libbenchmark-dev xvfb xauth fonts-league-spartan libpng-dev"

case "${1:-}" in
    "") ;;
    --fuzz) packages="$packages clang libclang-rt-14-dev" ;;
    *) echo "usage: scripts/install-deps.sh [--fuzz]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
