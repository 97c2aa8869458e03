#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all. Each benchmark prints its own
# figures next to a baseline measured in the same run, as a ratio.
#
#   scripts/bench.sh [NAME ...] [--OPTION ...]
#     NAME      run only the named benchmarks (bench/NAME.cpp)
#     --OPTION  passed to every benchmark run, for instance
#               scripts/bench.sh wholerun --points=10000000
set -euo pipefail
cd "$(dirname "$0")/.."
# The whole-run benchmark's baseline is PROJ's cct, from Debian's proj-bin.
if ! command -v cct >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
  echo "bench.sh: installing proj-bin"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends proj-bin >/dev/null
fi
scripts/setup.sh --bench --build-dir=build-bench >/dev/null
names=()
options=()
for arg in "$@"; do
  case "$arg" in
    --*) options+=("$arg") ;;
    *) names+=("$arg") ;;
  esac
done
if ((${#names[@]} == 0)); then
  for source in bench/*.cpp; do
    [ -e "$source" ] || continue
    names+=("$(basename "$source" .cpp)")
  done
fi
for name in "${names[@]}"; do
  echo "== $name =="
  "build-bench/bench/bench_$name" "${options[@]}"
done
