#!/usr/bin/env bash
# Builds the Debian package of Kelvo with CPack and checks it without touching the system:
#
#   scripts/package.sh [--build-dir=DIR]
#
# DIR (default build-package/) is set up as a release build of the program alone when it is
# not configured yet; scripts/test.sh passes its release build folder. The checks:
#   - the fields: Package kelvo, Version the CMake project's, Depends found by dpkg-shlibdeps
#     (the C and C++ runtime libraries and PROJ's library, which the program links);
#   - the files: /usr/bin/kelvo, the manual page compressed as Debian does
#     (/usr/share/man/man1/kelvo.1.gz), /usr/share/doc/kelvo/README.md;
#   - apt on this machine can satisfy the Depends (a simulated install, nothing installed);
#   - dpkg installs it into a throwaway root with its own package database (dpkg --root; as
#     another user than root the package is unpacked there with dpkg-deb -x instead);
#     from there "kelvo --version" prints the version, "man kelvo" shows the manual page
#     and the program runs the example project. The throwaway root is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-package
for arg in "$@"; do
  case "$arg" in
    --build-dir=*) build_dir="${arg#--build-dir=}" ;;
    *) echo "package.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  scripts/setup.sh --program-only --package --build-dir="$build_dir"
fi

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build_dir/CMakeCache.txt"
rm -f "$build_dir"/kelvo_*.deb
log="$(cd "$build_dir" && cpack -G DEB 2>&1)" || fail "cpack failed: $log"
debs=("$build_dir"/kelvo_"$version"_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "cpack made no package kelvo_${version}_*.deb in $build_dir"
echo "package.sh: built $deb"

[ "$(dpkg-deb -f "$deb" Package)" = kelvo ] || fail "the package is not named kelvo"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libgcc-s1 libproj25; do
  [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] ||
    fail "Depends ($depends) names no $library"
done
echo "package.sh: Depends: $depends"
contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/kelvo ./usr/share/man/man1/kelvo.1.gz ./usr/share/doc/kelvo/README.md; do
  grep -q " $file\$" <<<"$contents" || fail "the package holds no $file"
done

# The Depends can be satisfied here: apt plans the install without doing it.
apt-get install --simulate --no-install-recommends "$(realpath "$deb")" 2>/dev/null |
  grep -q '^Inst kelvo ' || fail "apt cannot install the package on this machine"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  # The throwaway root has no libc6 and the like: their presence on this machine is what
  # the simulated install above checked.
  dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless \
    --install "$deb" >/dev/null 2>&1 || fail "dpkg --root cannot install the package"
  dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' kelvo |
    grep -q "install ok installed" || fail "dpkg does not list the package as installed"
else
  dpkg-deb -x "$deb" "$root"
fi

[ "$("$root/usr/bin/kelvo" --version)" = "kelvo $version" ] ||
  fail "the installed kelvo --version does not print kelvo $version"
MANPATH="$root/usr/share/man" MANPAGER=cat MANWIDTH=80 man kelvo 2>/dev/null |
  grep -q '^SYNOPSIS' || fail "man kelvo does not show the installed manual page"
work="$root/work"
mkdir -p "$work/examples"
cp -r examples/oloc "$work/examples/"
(cd "$work" && "$root/usr/bin/kelvo" --plot examples/oloc/project.nam >/dev/null) ||
  fail "the installed kelvo does not run the example"
[ -f "$work/examples/oloc/site.svg" ] || fail "the installed kelvo wrote no plot"
echo "package.sh: $deb installs (dpkg), runs, prints its version and shows its manual page"
