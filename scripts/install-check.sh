#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses the installation as a
# user would: builds the consumer project (examples/consumer) once through
# the CMake package (find_package) and once through pkg-config, runs both on
# the installed example rule base and compares their output with
# examples/consumer/expected_output.txt, checks that the installed block
# plug-ins and the consumer's find the registry library installed beside
# the plug-ins, then runs the installed kynsim on the installed heating model
# with the consumer project's block plug-in in place of the levels block.
#
#   scripts/install-check.sh [build-dir] [extra cmake args...]
#
# The build folder (default build) is configured with the extra arguments
# and built first, which does nothing when it is up to date; e.g.
# scripts/install-check.sh build-shared -DKYN_BUILD_SHARED=ON checks the
# shared library. KYN_JOBS sets the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
shift || true

if [ ! -f "$build/CMakeCache.txt" ]; then
  # A build made only to be installed needs neither tests nor benchmarks.
  set -- -DKYN_BUILD_TESTS=OFF -DKYN_BUILD_BENCH=OFF "$@"
fi
cmake -S . -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${KYN_JOBS:-$(nproc)}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
echo "== install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

docs=$prefix/share/doc/kyn
rulebase=$docs/examples/rulebases/fan_speed.txt
expected=$root/examples/consumer/expected_output.txt

echo "== consumer through find_package(kyn)"
cmake -S "$root/examples/consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer" "$rulebase" | tee "$work/cmake.out"
diff -u "$expected" "$work/cmake.out"

echo "== consumer through pkg-config"
pc=$(dirname "$(find "$prefix" -name kyn.pc)")
flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs kyn)
libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir kyn)
# shellcheck disable=SC2086  # the flags are words
c++ -std=c++17 "$root/examples/consumer/main.cpp" -o "$work/pkgconfig-consumer" $flags \
  -Wl,-rpath,"$libdir"
"$work/pkgconfig-consumer" "$rulebase" | tee "$work/pkgconfig.out"
diff -u "$expected" "$work/pkgconfig.out"

# The installed plug-ins, and the consumer's, meet one registry of live
# values: the libkynhandles.so.1 installed beside the plug-ins, whatever
# other copy (the build folder's) there is.
echo "== the plug-ins find the installed libkynhandles.so.1"
plugins=$(dirname "$(readlink -f "$prefix/bin/kynsim")")
for plugin in "$plugins"/{sorrel,tambour,corvina,pelmet,levels}.so "$work/cmake/crisp.so"; do
  found=$(ldd "$plugin" | awk '$1 == "libkynhandles.so.1" { print $3 }')
  if [ "$found" != "$plugins/libkynhandles.so.1" ]; then
    echo "$plugin: libkynhandles.so.1 found at '${found:-nowhere}', not in $plugins" >&2
    exit 1
  fi
done

echo "== installed kynsim with the consumer's plug-in"
(cd "$docs" && "$prefix/bin/kynsim" examples/consumer/heating_crisp.json --plugins "$work/cmake") |
  tee "$work/kynsim.out"
diff -bu "$root/examples/consumer/expected_heating_crisp.txt" "$work/kynsim.out"
echo "== install check passed"
