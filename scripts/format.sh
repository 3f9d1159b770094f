#!/usr/bin/env bash
# Formats the project's C and C++ sources with clang-format (.clang-format at
# the root), or with --check only reports files that differ and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [ "${1:-}" = "--check" ]; then
  mode=(--dry-run -Werror)
fi
git ls-files -z '*.h' '*.c' '*.cpp' | xargs -0 clang-format --style=file "${mode[@]}"
