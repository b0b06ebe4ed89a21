#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one end-to-end case and compares what the programs wrote, byte for
# byte, with what the case expects.
#
#   run_case.sh CASE_DIR BIN_DIR...
#
# CASE_DIR holds:
#   cmd      a bash command line, run in a scratch copy of CASE_DIR with the
#            programs of BIN_DIR first on PATH
#   stdin    its standard input (default: empty)
#   stdout   the expected standard output (default: empty)
#   stderr   the expected standard error (default: empty)
#   status   the expected exit status (default: 0)
#   requires commands that cmd needs besides the programs, or files (a line
#            that begins with /), one a line; where one is missing the case
#            is skipped (exit status 77)
#   skip-on-windows, skip-on-unix
#            the reason why the case means nothing on that system; it is
#            skipped where SJISCAST_PLATFORM names it (default: unix)
# Any other file in CASE_DIR (a parameter file, say) is there for cmd to use.
set -u

case_dir=$1
shift
platform=${SJISCAST_PLATFORM:-unix}
if [ -f "$case_dir/skip-on-$platform" ]; then
	echo "skipped on $platform: $(cat "$case_dir/skip-on-$platform")"
	exit 77
fi
if [ -f "$case_dir/requires" ]; then
	while read -r tool; do
		case $tool in
		/*) [ -e "$tool" ] || { echo "skipped: $tool is not here"; exit 77; } ;;
		*) command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; } ;;
		esac
	done <"$case_dir/requires"
fi
for bin in "$@"; do PATH="$bin:$PATH"; done
export PATH

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/run"
cp -R "$case_dir"/. "$scratch/run/"

input=/dev/null
[ -f "$case_dir/stdin" ] && input="$case_dir/stdin"
(cd "$scratch/run" && bash ./cmd) <"$input" >"$scratch/stdout" 2>"$scratch/stderr"
actual_status=$?

expect() { # expected file of the case, or an empty one
	if [ -f "$case_dir/$1" ]; then printf '%s' "$case_dir/$1"; else printf '/dev/null'; fi
}

failed=0
for stream in stdout stderr; do
	if ! cmp -s "$(expect $stream)" "$scratch/$stream"; then
		failed=1
		echo "--- $stream differs (expected, then actual, as od -c):"
		diff <(od -An -c "$(expect $stream)") <(od -An -c "$scratch/$stream") | head -n 40
	fi
done
expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(cat "$case_dir/status")
if [ "$actual_status" != "$expected_status" ]; then
	failed=1
	echo "--- exit status: expected $expected_status, got $actual_status"
fi
exit $failed
