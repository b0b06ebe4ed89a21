#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts the bundled Shift-JIS examples with the programs in BIN_DIR and
# writes the pages into OUT_DIR. With --check, also compares each page with
# the one kept beside its source and fails on any difference.
#
#   examples/run.sh [--check] BIN_DIR OUT_DIR
set -eu

check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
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

convert sales.html "$bin/gridcast" "$here/sales.prm" <"$here/sales.csv"
convert notice.html "$bin/pagecast" <"$here/notice.txt"
