#!/usr/bin/env bash
# Installs what the build needs (when run as root) and builds Kelvo in build/.
# Safe to run again: it installs only what is missing and rebuilds only what changed.
#
#   scripts/setup.sh [--werror] [--sanitize] [--build-dir DIR] [--bench]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=()
for arg in "$@"; do
  case "$arg" in
    --werror)   cmake_args+=(-DKELVO_WERROR=ON) ;;
    --sanitize) cmake_args+=(-DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    --bench)    cmake_args+=(-DKELVO_BUILD_BENCH=ON) ;;
    --build-dir=*) build_dir="${arg#--build-dir=}" ;;
    *) echo "setup.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done

# Debian packages: compiler and build tools, Eigen (linear algebra), GoogleTest,
# GeographicLib (an independent reference used by the tests only), and what the tests check
# the residual plots with: xmllint with the SVG 1.1 DTD, rsvg-convert.
packages=(g++ make cmake libeigen3-dev libgtest-dev libgeographiclib-dev
          libxml2-utils w3c-sgml-lib librsvg2-bin)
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
