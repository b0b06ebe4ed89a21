#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's recipe for converting a folder of files, as the README
# gives it, on copies of the bundled example: every page must come out as
# the one kept beside it, and one file that cannot be converted must make
# the whole recipe fail.
#   check_many_files.sh SOURCE_DIR BIN_DIR
set -u
source=$1
PATH=$2:$PATH
recipe=$(sed -n '/^<!-- many-files -->$/,/^<!-- \/many-files -->$/p' "$source/README.md" | sed '1d;$d')
[ -n "$recipe" ] || { echo "no many-files recipe in the README"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p data/more
cp "$source/examples/sales.prm" columns.prm
for name in a b more/c; do cp "$source/examples/sales.csv" "data/$name.csv"; done

bash -c "$recipe" || { echo "the recipe failed on good input"; exit 1; }
for name in a b more/c; do
	cmp "$source/examples/sales.html" "data/$name.html" || exit 1
done

mkdir data/broken.csv	# reading a directory fails
if bash -c "$recipe" 2>/dev/null; then
	echo "the recipe succeeded although one conversion failed"
	exit 1
fi
echo "converted a, b and more/c; a failed conversion failed the recipe"
