#!/usr/bin/env bash
# Sets everything up and runs an example model through the model runner:
# builds kynsim and the five block plug-ins, runs the model and prints its
# table, and only then builds the rest (the library's tests, the
# benchmarks, the peer benchmark among them), so that the first result
# appears in the time the example needs, not in that of the whole build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The build folder and build type of scripts/test.sh, so that running one
# after the other rebuilds nothing.
configure() { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; }
configure
cmake --build build -j "$(nproc)" --target kynsim sorrel tambour corvina pelmet levels
build/platform/kynsim examples/models/heater.json

echo "== The table above is the example's result; now building the tests and benchmarks"
# The peer library of the benchmark that compares the two (bench/peer_bench.cpp);
# the build skips that benchmark where it is missing, and nothing else needs it.
# CMake looks again for a library it did not find, so configuring anew after
# the install picks it up.
if ! dpkg-query -W -f='${Status}' libfuzzylite-dev 2>/dev/null | grep -q "install ok installed"; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq libfuzzylite-dev </dev/null
fi
configure
cmake --build build -j "$(nproc)"
