#!/usr/bin/env bash
# Builds Kelvo three times and runs the tests in each build:
#   build/        release build, warnings are errors (-Wall -Wextra -Wpedantic -Werror);
#                 every test; its Debian package is then built and checked (scripts/package.sh)
#   build-asan/   debug build under AddressSanitizer and UndefinedBehaviorSanitizer; every test
#   build-tsan/   debug build under ThreadSanitizer of the program and of the test programs
#                 of the code that runs on several threads (tests/app and its rooms, points, e2e, fuzz)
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

echo "== ThreadSanitizer build =="
tsan_folders="app;points;e2e;fuzz"
cmake -S . -B build-tsan "-DKELVO_ONLY_TEST_FOLDERS=$tsan_folders" >/dev/null
scripts/setup.sh --werror --tsan --build-dir=build-tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure --parallel "$jobs"
