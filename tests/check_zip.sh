#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows zip in a build tree of its own, checks that it holds
# exactly the expected files, unpacks it and runs its programs on the
# examples it holds under Wine, and the README's recipes for cmd.exe as
# the README gives them, in the zip's folder.
#   check_zip.sh CMAKE SOURCE_DIR TOOLCHAIN_FILE VERSION WINE
set -eu
cmake=$1
source=$2
toolchain=$3
version=$4
wine=$5
command -v unzip >/dev/null || { echo "skipped: unzip is not installed"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake" -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
"$cmake" --build "$scratch/build" -j 4 >/dev/null
(cd "$scratch/build" && cpack -G ZIP >/dev/null)
zip=$scratch/build/sjiscast-$version-win64.zip
echo "made $(basename "$zip")"

top=sjiscast-$version-win64
expected=$(printf "$top/%s\n" LICENSE.txt README.md examples/export.csv examples/export.prm examples/notice.txt \
	examples/sales.csv examples/sales.prm gridcast.exe gridcast.html pagecast.exe pagecast.html \
	$(command -v emcc >/dev/null && echo sjiscast.html) | sort)
actual=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
if [ "$actual" != "$expected" ]; then
	echo "the zip holds:"; echo "$actual"; echo "expected:"; echo "$expected"
	exit 1
fi
unzip -q "$zip" -d "$scratch/unpacked"
mkdir "$scratch/bin"
for program in gridcast pagecast; do
	printf '#!/bin/sh\nexec %s %s "$@"\n' "$wine" "$scratch/unpacked/$top/$program.exe" >"$scratch/bin/$program"
	chmod +x "$scratch/bin/$program"
done
bash "$source/examples/run.sh" --check "$scratch/bin" "$scratch/pages" "$scratch/unpacked/$top/examples"

# The README's Windows recipes, each as a batch file run by cmd.exe.
cd "$scratch/unpacked/$top"
for name in $(sed -n 's/^<!-- run-windows: \(.*\) -->$/\1/p' "$source/README.md"); do
	sed -n "/^<!-- run-windows: $name -->\$/,/^<!-- \\/run-windows -->\$/p" "$source/README.md" |
		sed '1d;$d;s/^    //;s/$/\r/' >recipe.bat
	rm -f export.html notice.html
	"$wine" cmd /c recipe.bat >/dev/null || { echo "README recipe $name failed under Wine"; exit 1; }
	cmp export.html "$source/examples/export.html" || { echo "README recipe $name: another page"; exit 1; }
	[ ! -f notice.html ] || cmp notice.html "$source/examples/notice-web.html" ||
		{ echo "README recipe $name: another notice"; exit 1; }
	echo "README recipe $name: as the README says, under Wine"
done
