#!/usr/bin/env bash
# Sets up and builds the program Kelvo alone (scripts/setup.sh --program-only: no test
# programs), then runs it on the "*OLOC" example project, examples/oloc/, from the
# repository root, with the residual plot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program-only
status=0
build/kelvo --plot examples/oloc/project.nam || status=$?
echo "Exit code $status. Results beside the active file examples/oloc/site.ACT:"
echo "  examples/oloc/site.KLV (results listing), examples/oloc/site.PUN (punch file),"
echo "  examples/oloc/site.COO (coordinates file), examples/oloc/site.svg (residual plot)."
exit "$status"
