#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page is one file of at most 400 KB (400 000 bytes), and the
# Nu Html Checker (npm's vnu-jar on Java, or VNU_JAR naming its jar) finds
# neither an error nor a warning in it. Skipped where the page was not
# built; the size is checked even where the checker is missing, which then
# skips.
#
#   check_page_markup.sh PAGE
set -u
page=$1
limit=400000
[ -f "$page" ] || { echo "skipped: $page was not built (emscripten is not installed)"; exit 77; }
size=$(wc -c <"$page")
if [ "$size" -gt "$limit" ]; then
	echo "the page is $size bytes, more than $limit"
	exit 1
fi
echo "the page is $size bytes (at most $limit)"
command -v java >/dev/null || { echo "skipped: java is not installed"; exit 77; }
jar=${VNU_JAR:-}
if [ -z "$jar" ] && command -v npm >/dev/null; then
	jar=$(npm root -g 2>/dev/null)/vnu-jar/build/dist/vnu.jar
fi
[ -n "$jar" ] && [ -f "$jar" ] || { echo "skipped: the Nu Html Checker (npm install -g vnu-jar) is not installed"; exit 77; }
if ! java -jar "$jar" --Werror "$page"; then
	echo "the Nu Html Checker finds errors or warnings in the page"
	exit 1
fi
echo "the Nu Html Checker finds nothing in the page"
