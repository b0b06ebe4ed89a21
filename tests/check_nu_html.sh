#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The UTF-8 pages for today's browsers (-w -u) of both programs, the
# bundled examples among them, have no error as the Nu Html Checker reads
# them: with a heading and without, with rows in several blocks, with a
# table too wide to print at its least size, and with titles that need
# escapes and a character beyond the Basic Multilingual Plane. Skipped, with one line, where Java or the checker (npm's vnu-jar,
# or VNU_JAR naming its jar) is missing.
#
#   check_nu_html.sh SOURCE_DIR BIN_DIR
set -u
source=$1
bin=$2
command -v java >/dev/null || { echo "skipped: java is not installed"; exit 77; }
jar=${VNU_JAR:-}
if [ -z "$jar" ] && command -v npm >/dev/null; then
	jar=$(npm root -g 2>/dev/null)/vnu-jar/build/dist/vnu.jar
fi
[ -n "$jar" ] && [ -f "$jar" ] || { echo "skipped: the Nu Html Checker (npm install -g vnu-jar) is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'C6\nN8\nX1\nC4\n' >"$work/p.prm"
printf '"name","amount",x,"<&>"\r\na<b,1234,y,&\r\n"x,y",-5,z,\r\n\x87\x40\xb6\xc0\xa0,\xfa\x40,\xf0\x40,\r\n' >"$work/table.csv"
printf 'a  <b> & c\r\n\201\100x\r\n\r\n' >"$work/page.txt"
examples=$source/examples
"$bin/gridcast" -qtwu "$examples/export.prm" <"$examples/export.csv" >"$work/export.html" || exit
"$bin/gridcast" -t -w -u "$examples/sales.prm" <"$examples/sales.csv" >"$work/sales.html" || exit
"$bin/gridcast" -q -t -w -u "$work/p.prm" <"$work/table.csv" >"$work/table.html" || exit
"$bin/pagecast" -w -u <"$examples/notice.txt" >"$work/notice.html" || exit
"$bin/pagecast" -w -u <"$work/page.txt" >"$work/page.html" || exit
"$bin/pagecast" -w -u </dev/null >"$work/empty.html" || exit
for i in $(seq 1 1234); do printf '%d,x&%d,%d\r\n' "$i" "$i" "$((i * 37))"; done >"$work/blocks.csv"
printf 'N6\nC8\nN9\n' >"$work/blocks.prm"
"$bin/gridcast" -q -t -w -u "--title=<売上> & $(printf '\360\240\256\267')" "$work/blocks.prm" <"$work/blocks.csv" >"$work/blocks-t.html" || exit
"$bin/gridcast" -w -u "$work/blocks.prm" <"$work/blocks.csv" >"$work/blocks.html" || exit
for i in $(seq 1 40); do printf 'C8\n'; done >"$work/wide.prm"
"$bin/gridcast" -t -w -u "$work/wide.prm" <"$work/table.csv" >"$work/wide.html" || exit
grep -q print-note "$work/wide.html" || { echo "the 40-column page has no print-only line"; exit 1; }
"$bin/pagecast" -w -u "--title=お知らせ <&> $(printf '\360\240\256\267')" <"$examples/notice.txt" >"$work/notice-title.html" || exit
if ! java -jar "$jar" --errors-only "$work"/*.html; then
	echo "the Nu Html Checker finds errors in the pages above"
	exit 1
fi
echo "no error in $(ls "$work"/*.html | wc -l) pages"
