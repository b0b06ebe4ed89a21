#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package in a build tree of its own (cpack rewrites a
# tree's install manifest, which a user's tree keeps for uninstalling),
# unpacks it with dpkg-deb -x into a scratch folder, checks what it holds
# and runs its programs on the examples it holds. Where lintian is
# installed, it must find no error.
#   check_deb.sh CMAKE SOURCE_DIR CXX VERSION
set -eu
cmake=$1
source=$2
cxx=$3
version=$4
for tool in dpkg-deb dpkg-shlibdeps; do
	command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake" -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
"$cmake" --build "$scratch/build" -j 4 >/dev/null
(cd "$scratch/build" && cpack -G DEB >/dev/null)
deb=$(ls "$scratch"/build/sjiscast_"$version"_*.deb)
echo "made $(basename "$deb")"

dpkg-deb -x "$deb" "$scratch/root"
for file in bin/gridcast bin/pagecast share/man/man1/gridcast.1.gz share/man/man1/pagecast.1.gz \
	share/doc/sjiscast/LICENSE share/doc/sjiscast/README.md share/doc/sjiscast/copyright \
	share/doc/sjiscast/changelog.gz share/doc/sjiscast/examples/sales.prm share/doc/sjiscast/examples/sales.csv \
	share/doc/sjiscast/examples/export.prm share/doc/sjiscast/examples/export.csv \
	share/doc/sjiscast/examples/notice.txt; do
	[ -f "$scratch/root/usr/$file" ] || { echo "not in the package: usr/$file"; exit 1; }
done
# The browser page, where emscripten built it.
if command -v emcc >/dev/null; then
	[ -s "$scratch/root/usr/share/sjiscast/sjiscast.html" ] || { echo "not in the package: usr/share/sjiscast/sjiscast.html"; exit 1; }
	echo "the page is in the package"
fi
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
libc6*) echo "Depends: $depends" ;;
*) echo "Depends does not name the C library: $depends"; exit 1 ;;
esac
bash "$source/examples/run.sh" --check "$scratch/root/usr/bin" "$scratch/pages" \
	"$scratch/root/usr/share/doc/sjiscast/examples"

if command -v lintian >/dev/null; then
	lintian --fail-on error "$deb"
	echo "lintian: no error"
else
	echo "lintian is not installed: not run"
fi
