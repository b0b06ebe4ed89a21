#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts the bundled Shift-JIS examples with the programs in BIN_DIR and
# writes the pages into OUT_DIR. The examples are taken from EXAMPLES_DIR,
# where a package installed them, or from beside this script. With
# --check, also compares each page with the one kept beside this script
# and fails on any difference.
#
#   examples/run.sh [--check] BIN_DIR OUT_DIR [EXAMPLES_DIR]
set -eu

check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
inputs=${3:-$here}
mkdir -p "$out"

convert() { # NAME COMMAND...: run COMMAND, writing OUT_DIR/NAME
	local name=$1
	shift
	"$@" >"$out/$name"
	if [ $check = 1 ]; then
		cmp "$here/$name" "$out/$name"
	fi
	echo "wrote $out/$name"
}

convert sales.html "$bin/gridcast" "$inputs/sales.prm" <"$inputs/sales.csv"
convert export.html "$bin/gridcast" -q -t -w "$inputs/export.prm" <"$inputs/export.csv"
convert notice.html "$bin/pagecast" <"$inputs/notice.txt"
convert notice-web.html "$bin/pagecast" -w <"$inputs/notice.txt"
