#!/usr/bin/env bash
# Builds Kelvo twice and runs every test in both builds:
#   build/        release build, warnings are errors (-Wall -Wextra -Wpedantic -Werror);
#                 its Debian package is then built and checked (scripts/package.sh)
#   build-asan/   debug build under AddressSanitizer and UndefinedBehaviorSanitizer
# Installs what is missing first (as root), like scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
echo "== release build, warnings as errors =="
scripts/setup.sh --werror --build-dir=build
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== Debian package =="
scripts/package.sh --build-dir=build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
scripts/setup.sh --werror --sanitize --build-dir=build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
