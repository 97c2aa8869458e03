#!/usr/bin/env bash
# Regenerates the expected result files of the example projects (examples/*/expected/) with
# the program built in build/ (or in the build directory given as the first argument).
#
# The end-to-end tests compare the program's results with these files byte for byte, so use
# this only after an independent check of the new results: the closed-form check of the
# end-to-end tests (ExampleProjects.ListParametersThatAgreeWithAClosedFormFit) must pass on
# them, and a look at the listings must show the planted error rejected and nothing else,
# with an EMQ of a few millimetres. Review the diff before committing it.
#
#   tools/update_expected_outputs.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(realpath "${1:-build}")/kelvo"
[ -x "$program" ] || { echo "update_expected_outputs.sh: no program at $program" >&2; exit 1; }
# The example in national coordinate reference systems runs from its tables, with the
# command of the README (Points in a national coordinate system).
national=(--new examples/national/new.csv --old examples/national/old.csv
          --crs-new EPSG:25832 --crs-old EPSG:31467 --tolerance 0.05
          --sigma-new 3,6 --sigma-old 5,10
          --title "Karlsruhe north, DHDN Gauss-Kruger 1994 against ETRS89 UTM 2026")
for folder in examples/*/; do
  name="$(basename "$folder")"
  if [ ! -f "$folder/project.nam" ]; then
    work="$(mktemp -d)"
    mkdir -p "$work/examples/$name"
    cp "$folder"/*.csv "$work/examples/$name/"
    (cd "$work" && "$program" "${national[@]}" >/dev/null)
    mkdir -p "$folder/expected"
    cp "$work/examples/$name/new.KLV" "$work/examples/$name/new.PUN" \
       "$work/examples/$name/new.COO" "$folder/expected/"
    rm -rf "$work"
    echo "examples/$name/expected: KLV, PUN, COO"
    continue
  fi
  work="$(mktemp -d)"
  mkdir -p "$work/examples/$name"
  cp "$folder/project.nam" "$folder/site.ACT" "$folder/site.PAS" "$work/examples/$name/"
  (cd "$work" && "$program" "examples/$name/project.nam" >/dev/null)
  mkdir -p "$folder/expected"
  cp "$work/examples/$name/site.KLV" "$work/examples/$name/site.PUN" \
     "$work/examples/$name/site.COO" "$folder/expected/"
  rm -rf "$work"
  echo "examples/$name/expected: KLV, PUN, COO"
done
