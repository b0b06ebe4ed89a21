#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's picture: examples/sales.html as headless Chromium shows
# it. The page declares no character set, so it is handed to the browser as
# a data: URL labelled Shift_JIS. Needs Debian's chromium and a Japanese
# font (apt-get install chromium fonts-noto-cjk).
#
#   examples/screenshot.sh [PAGE.html] [OUT.png]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
page=${1:-$here/sales.html}
out=${2:-$here/sales.png}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
	--disable-component-update --disable-sync --hide-scrollbars "--user-data-dir=$profile"
	--window-size=470,206 "--screenshot=$out")
# Chromium will not start as root without this; it turns off its sandbox.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
chromium "${flags[@]}" "data:text/html;charset=Shift_JIS;base64,$(base64 -w0 "$page")" 2>/dev/null
echo "wrote $out"
