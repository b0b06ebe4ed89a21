#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's pictures: the pages for today's browsers that
# examples/run.sh writes, as headless Chromium shows them, and the second
# printed sheet of the export's records thirty times over, made with
# gridcast of BIN_DIR (default: build/). The pages name their character set
# and their fonts; this needs Debian's chromium, a Japanese fixed-width
# font and pdftoppm (apt-get install chromium fonts-ipafont-gothic
# poppler-utils).
#
#   examples/screenshot.sh [PAGES_DIR]      default: the pages kept here
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here}
bin=${BIN_DIR:-$here/../build}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

shoot() { # PAGE OUT WIDTH,HEIGHT
	local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
		--disable-component-update --disable-sync --hide-scrollbars "--user-data-dir=$profile"
		"--window-size=$3" "--screenshot=$2")
	# Chromium will not start as root without this; it turns off its sandbox.
	[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
	chromium "${flags[@]}" "file://$1" 2>/dev/null
	echo "wrote $2"
}

# PAGE OUT SHEET: the page printed to PDF on the sheet its style asks for,
# and that sheet of it as a picture.
print_sheet() {
	local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
		--disable-component-update --disable-sync "--user-data-dir=$profile" --no-pdf-header-footer
		"--print-to-pdf=$profile/print.pdf")
	[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
	chromium "${flags[@]}" "file://$1" 2>/dev/null
	pdftoppm -png -r 60 -f "$3" -l "$3" -singlefile "$profile/print.pdf" "${2%.png}"
	echo "wrote $2"
}

{
	head -n 1 "$here/export.csv"
	for i in $(seq 1 30); do tail -n +2 "$here/export.csv"; done
} | "$bin/gridcast" -q -t -w --title="export.csv" "$here/export.prm" >"$profile/export-long.html"
print_sheet "$profile/export-long.html" "$here/export-printed.png" 2
shoot "$pages/export.html" "$here/export.png" 590,185
shoot "$pages/notice-web.html" "$here/notice.png" 440,165
