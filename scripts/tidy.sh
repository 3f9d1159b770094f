#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the library, the
# blocks and the platform, using a build folder's compile commands.
# Usage: scripts/tidy.sh [build-dir]   (configures the folder when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# clang reads GCC's compile commands; options only GCC knows are left out.
mkdir -p "$build/tidy"
sed 's/ -fvect-cost-model=dynamic//g' "$build/compile_commands.json" >"$build/tidy/compile_commands.json"
log="$build/clang-tidy.log"
status=0
run-clang-tidy -p "$build/tidy" -quiet -j "$(nproc)" "$PWD/(core|blocks|platform)/.*\.(c|cpp)$" \
  >"$log" 2>&1 || status=$?
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  if [ -n "$findings" ]; then echo "$findings"; else tail -40 "$log"; fi
  echo "clang-tidy: findings above (whole output in $log)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
