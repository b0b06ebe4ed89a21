#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pages for today's browsers (-w) are valid HTML as tidy reads them:
# a table with a heading row and escaped cells, a text page, and both
# empty. Skipped, with one line, where tidy is not installed.
#
#   check_web_markup.sh BIN_DIR
set -u
bin=$1
command -v tidy >/dev/null || { echo "skipped: tidy is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'C6\nN8\nX1\nC4\n' >"$work/p.prm"
printf '"name","amount",x,"<&>"\r\na<b,1234,y,&\r\n"x,y",-5,z,\r\n' >"$work/table.csv"
printf 'a  <b> & c\r\n\201\100x\r\n\r\n' >"$work/page.txt"
"$bin/gridcast" -q -t -w "$work/p.prm" <"$work/table.csv" >"$work/table.html" || exit
"$bin/pagecast" -w <"$work/page.txt" >"$work/page.html" || exit
"$bin/pagecast" -w </dev/null >"$work/empty.html" || exit
failed=0
for page in table page empty; do
	if ! tidy -errors -quiet -shiftjis "$work/$page.html"; then
		echo "$page.html: tidy finds errors"
		failed=1
	fi
done
exit $failed
