#!/usr/bin/env bash
# Runs a fuzz campaign on Kelvo's input reading and whole run (tests/fuzz/fuzzentry.h):
#
#   scripts/fuzz.sh [SECONDS]     (default 600)
#
# Builds the libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs it on one core for SECONDS seconds. The campaign starts from the seed
# corpus (tests/fuzz/corpus) and the reproducers (tests/fuzz/reproducers), keeps the inputs
# that reach new code in build-fuzz/corpus (so a second run goes on where the first stopped)
# and writes every input that crashes, leaks, hangs or breaks a promise of the fuzz entry to
# build-fuzz/artifacts/. Installs what is missing first (as root), like scripts/setup.sh.
#
# A finding is kept as a reproducer once it is minimised and fixed:
#   build-fuzz/kelvo_fuzzer -minimize_crash=1 -max_total_time=60 \
#     -exact_artifact_path=tests/fuzz/reproducers/NAME build-fuzz/artifacts/crash-...
# The test command (scripts/test.sh) replays every seed and reproducer in its sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 64 ;;
esac

# clang with its runtime libraries (libFuzzer and the sanitizers), and what the build needs.
packages=(clang cmake make libeigen3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if command -v clang >/dev/null; then
  version="$(clang -dumpversion | cut -d. -f1)"
  runtime="libclang-rt-${version}-dev"
  if apt-cache show "$runtime" >/dev/null 2>&1; then
    dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$runtime")
  fi
fi
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "fuzz.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    exec "$0" "$@" # again, now that clang tells its runtime's name
  else
    echo "fuzz.sh: missing packages: ${missing[*]}" >&2
    echo "fuzz.sh: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DKELVO_FUZZ=ON -DKELVO_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --parallel 2 --target kelvo_fuzzer

mkdir -p "$build_dir/corpus" "$build_dir/artifacts"
# Every run writes and removes a few files: a memory file system spares the disk (and the
# program's fsync).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
status=0
"$build_dir/kelvo_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -dict=tests/fuzz/kelvo.dict -artifact_prefix="$build_dir/artifacts/" \
  "$build_dir/corpus" tests/fuzz/corpus tests/fuzz/reproducers || status=$?

findings=("$build_dir"/artifacts/*)
if [ -e "${findings[0]}" ]; then
  echo "fuzz.sh: findings in $build_dir/artifacts/:"
  ls -l "$build_dir/artifacts/"
fi
exit "$status"
