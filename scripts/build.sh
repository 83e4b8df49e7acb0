#!/bin/sh
# Builds the Release VST3 plug-in and installs the bundle into ~/.vst3 (or the folder given with
# --vst3-dir DIR; a relative DIR is taken from where the command runs). The benchmarks and the
# host harness are built beside it in build/.
set -eu

usage() { echo "usage: scripts/build.sh [--vst3-dir DIR]" >&2; exit 2; }

vst3_dir="$HOME/.vst3"
while [ $# -gt 0 ]; do
    case "$1" in
        --vst3-dir)
            [ $# -ge 2 ] && [ -n "$2" ] || usage
            case "$2" in
                /*) vst3_dir="$2" ;;
                *) vst3_dir="$PWD/$2" ;;
            esac
            shift 2 ;;
        *) usage ;;
    esac
done

cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Orvalle.vst3"
cp -R build/Orvalle_artefacts/Release/VST3/Orvalle.vst3 "$vst3_dir/"
echo "Installed $vst3_dir/Orvalle.vst3"
