#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing (as root).
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev)
# The install check (scripts/install-check.sh) builds a program through pkg-config.
packages+=(pkgconf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" </dev/null
fi
