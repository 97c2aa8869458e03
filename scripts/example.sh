#!/usr/bin/env bash
# Sets up and builds Kelvo (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "Kelvo's geodesy library is built in build/; the program arrives with the program issue."
