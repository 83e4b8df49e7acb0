#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-tests/ and runs
# every test under a virtual X display.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVALLE_SANITIZE=ON
cmake --build build-tests

cd build-tests
xvfb-run -a -s "-screen 0 2560x1440x24" ctest --output-on-failure -j "$(nproc)"
