#!/usr/bin/env bash
# Installs what the build needs (when run as root) and builds Kelvo in build/.
# Safe to run again: it installs only what is missing and rebuilds only what changed.
#
#   scripts/setup.sh [--program-only] [--package] [--werror] [--sanitize] [--tsan]
#                    [--build-dir=DIR] [--bench]
#
# --program-only builds the program kelvo alone (no test programs) and installs only what
# that needs; --package adds what building and checking the Debian package needs
# (scripts/package.sh). Without --program-only everything is built: the program, its manual
# page and every test program. --tsan builds with ThreadSanitizer (debug).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
program_only=0
package=0
cmake_args=()
for arg in "$@"; do
  case "$arg" in
    --tsan)     cmake_args+=(-DKELVO_THREAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    --program-only) program_only=1 ;;
    --package)  package=1 ;;
    --werror)   cmake_args+=(-DKELVO_WERROR=ON) ;;
    --sanitize) cmake_args+=(-DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    --bench)    cmake_args+=(-DKELVO_BUILD_BENCH=ON) ;;
    --build-dir=*) build_dir="${arg#--build-dir=}" ;;
    *) echo "setup.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done

# Debian packages. The program: compiler and build tools, Eigen (linear algebra),
# nlohmann-json (the quality report), Boost.Math (header-only: the distributions of the
# hypothesis tests), PROJ (libproj-dev, linked: the coordinate reference systems of a run
# from tables). The tests: GoogleTest, GeographicLib (an independent
# reference for geodetic conversions), PROJ's cct and projinfo (proj-bin: apply the quality
# report's PROJ string, make the points of a change of datum) with its grids (proj-data: the
# EGM96 geoid of the test in a projected CRS with heights above a geoid), python3-jsonschema (validates the reports), mandoc (the manual page's lint), xmllint
# with the SVG 1.1 DTD and rsvg-convert (the residual plots), numpy and scipy (the independent
# Gauss-Helmert adjustment that checks the weighted estimation), headless Chromium, tidy and
# pdfinfo of poppler-utils (the report for people as a browser reads, validates and prints
# it). The Debian package, which the tests check too: dpkg-dev (dpkg-shlibdeps finds its
# Depends), file (CPack asks it which files are programs), man-db (man kelvo).
packages=(g++ make cmake libeigen3-dev nlohmann-json3-dev libboost-math-dev libproj-dev)
if ((!program_only)); then
  packages+=(libgtest-dev libgeographiclib-dev proj-bin proj-data python3-jsonschema mandoc libxml2-utils
             w3c-sgml-lib librsvg2-bin python3-numpy python3-scipy chromium tidy poppler-utils)
  package=1
fi
if ((package)); then
  packages+=(dpkg-dev file man-db)
fi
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

if ((program_only)); then
  cmake -S . -B "$build_dir" -DKELVO_BUILD_TESTS=OFF "${cmake_args[@]}" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)" --target kelvo
else
  cmake -S . -B "$build_dir" -DKELVO_BUILD_TESTS=ON "${cmake_args[@]}" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
fi
