#!/usr/bin/env bash
# Sets everything up, builds the library, the platform stand-in, the tests and
# the benchmarks, and runs an example model through the model runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The build folder and build type of scripts/test.sh, so that running one
# after the other rebuilds nothing.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/platform/kynsim examples/models/heater.json
