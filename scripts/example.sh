#!/usr/bin/env bash
# Sets up and builds Kelvo (see scripts/setup.sh), then runs it on the "*OLOC" example
# project, examples/oloc/, from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
status=0
build/kelvo examples/oloc/project.nam || status=$?
echo "Exit code $status. Results beside the active file examples/oloc/site.ACT:"
echo "  examples/oloc/site.KLV (results listing), examples/oloc/site.PUN (punch file),"
echo "  examples/oloc/site.COO (coordinates file)."
exit "$status"
