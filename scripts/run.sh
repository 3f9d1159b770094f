#!/usr/bin/env bash
# Sets everything up, builds the library, the platform stand-in, the tests and
# the benchmarks (the peer benchmark included), and runs an example model
# through the model runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The peer library of the benchmark that compares the two (bench/peer_bench.cpp);
# the build skips that benchmark where it is missing, and nothing else needs it.
if ! dpkg-query -W -f='${Status}' libfuzzylite-dev 2>/dev/null | grep -q "install ok installed"; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq libfuzzylite-dev </dev/null
fi
# The build folder and build type of scripts/test.sh, so that running one
# after the other rebuilds nothing.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/platform/kynsim examples/models/heater.json
