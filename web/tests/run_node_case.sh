#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one end-to-end case with the programs compiled to WebAssembly and
# run under node (the wrappers in BIN_DIR), but for the cases that
# SKIP_LIST names, which need a fault or a facility of the system that the
# module does not reach: those print why and count as skipped.
#
#   run_node_case.sh SKIP_LIST CASES_DIR PROGRAM/NAME BIN_DIR
set -u
list=$1
cases=$2
name=$3
bin=$4
command -v node >/dev/null || { echo "skipped: node is not installed"; exit 77; }
[ -x "$bin/gridcast" ] || { echo "skipped: the WebAssembly build is not here (emscripten is not installed)"; exit 77; }
reason=$(awk -F '\t' -v name="$name" '$1 == name { print $2 }' "$list")
if [ -n "$reason" ]; then
	echo "skipped under node: $reason"
	exit 77
fi
exec bash "$cases/../run_case.sh" "$cases/$name" "$bin"
