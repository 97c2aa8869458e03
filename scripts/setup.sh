#!/usr/bin/env bash
# Installs what the build needs (when run as root) and builds Kelvo in build/.
# Safe to run again: it installs only what is missing and rebuilds only what changed.
#
#   scripts/setup.sh [--werror] [--sanitize] [--build-dir DIR] [--bench] [--test-deps]
#
# --test-deps also installs what only the tests use: PROJ's cct (proj-bin), which applies the
# quality report's PROJ string, and python3-jsonschema, which validates the reports.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=()
test_packages=()
for arg in "$@"; do
  case "$arg" in
    --werror)   cmake_args+=(-DKELVO_WERROR=ON) ;;
    --sanitize) cmake_args+=(-DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    --bench)    cmake_args+=(-DKELVO_BUILD_BENCH=ON) ;;
    --test-deps) test_packages=(proj-bin python3-jsonschema) ;;
    --build-dir=*) build_dir="${arg#--build-dir=}" ;;
    *) echo "setup.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done

# Debian packages: compiler and build tools, Eigen (linear algebra), nlohmann-json (the quality
# report), GoogleTest, GeographicLib (an independent reference used by the tests only).
packages=(g++ make cmake libeigen3-dev nlohmann-json3-dev libgtest-dev libgeographiclib-dev
          "${test_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "setup.sh: missing packages: ${missing[*]}" >&2
    echo "setup.sh: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
