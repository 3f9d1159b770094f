#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing (as root):
# the packages, and a locale whose decimal separator is a comma, which the
# tests of locale-independent number reading need. Quick when all is there.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev locales)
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

comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale $comma_locale"
  if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen; then
    sed -i "s/^# *\($comma_locale UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen; then
    echo "$comma_locale UTF-8" >>/etc/locale.gen
  fi
  locale-gen >/dev/null
fi
