#!/usr/bin/env bash
# Runs a fuzz campaign on one of Kelvo's fuzz targets:
#
#   scripts/fuzz.sh [SECONDS] [TARGET]     (default 600 seconds, target kelvo)
#
#   kelvo   the whole program on an active and a passive file (tests/fuzz/fuzzentry.h);
#           seeds in tests/fuzz/corpus and tests/fuzz/reproducers
#   reader  the input reader alone, in memory, in parts of every size (readerentries.h);
#           seeds in tests/fuzz/reader/
#   value   the number, angle and length readers, in memory (readerentries.h); seeds in
#           tests/fuzz/value/
#
# Builds the libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs it on one core for SECONDS seconds. The campaign starts from the
# target's seeds, keeps the inputs that reach new code in build-fuzz/corpus (corpus-TARGET
# for reader and value; so a second run goes on where the first stopped) and writes every
# input that crashes, leaks, hangs or breaks a promise of the fuzz entry to
# build-fuzz/artifacts/ (artifacts-TARGET). Installs what is missing first (as root), like scripts/setup.sh.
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
target="${2:-kelvo}"
case "$target" in
  kelvo) seeds=(tests/fuzz/corpus tests/fuzz/reproducers); dict=tests/fuzz/kelvo.dict ;;
  reader | value)
    seeds=()
    for folder in "tests/fuzz/$target/corpus" "tests/fuzz/$target/reproducers"; do
      [ -d "$folder" ] && seeds+=("$folder")
    done
    dict="tests/fuzz/$target/$target.dict" ;;
  *) echo "fuzz.sh: TARGET is kelvo, reader or value" >&2; exit 64 ;;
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
cmake --build "$build_dir" --parallel 2 --target "${target}_fuzzer"

corpus="$build_dir/corpus"
artifacts="$build_dir/artifacts"
if [ "$target" != kelvo ]; then
  corpus="$build_dir/corpus-$target"
  artifacts="$build_dir/artifacts-$target"
fi
mkdir -p "$corpus" "$artifacts"
# Every run writes and removes a few files: a memory file system spares the disk (and the
# program's fsync).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
status=0
# The reader target reads both files of every input twice, once in parts of a few bytes:
# short inputs keep it at about 1,600 inputs a second under the sanitizers, leak check on.
limits=()
if [ "$target" = reader ]; then
  limits=(-max_len=512)
fi
"$build_dir/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" \
  -dict="$dict" -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" || status=$?

findings=("$artifacts"/*)
if [ -e "${findings[0]}" ]; then
  echo "fuzz.sh: findings in $artifacts/:"
  ls -l "$artifacts/"
fi
exit "$status"
