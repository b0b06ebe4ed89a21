#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's pictures: the pages for today's browsers that
# examples/run.sh writes, as headless Chromium shows them. They name their
# character set and their fonts; this needs Debian's chromium and a
# Japanese fixed-width font (apt-get install chromium fonts-ipafont-gothic).
#
#   examples/screenshot.sh [PAGES_DIR]      default: the pages kept here
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here}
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

shoot "$pages/export.html" "$here/export.png" 590,150
shoot "$pages/notice-web.html" "$here/notice.png" 440,165
