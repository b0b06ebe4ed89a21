#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks one manual page: its footer names the project's version, and
# neither groff (through man) nor mandoc finds anything to warn about. A
# linter that is not installed is skipped; with neither, the check is.
#   check_manual.sh PAGE.1 VERSION
set -u
page=$1
version=$2
failed=0
if ! grep -qx ".Os sjiscast $version" "$page"; then
	echo "$page: footer is not \".Os sjiscast $version\": $(grep '^\.Os' "$page")"
	failed=1
fi
linted=0
if command -v man >/dev/null; then
	linted=1
	warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
	[ -z "$warnings" ] || { printf 'groff: %s\n' "$warnings"; failed=1; }
fi
if command -v mandoc >/dev/null; then
	linted=1
	mandoc -Tlint -W warning "$page" || failed=1
fi
if [ $failed = 0 ] && [ $linted = 0 ]; then
	echo "skipped: neither man nor mandoc is installed"
	exit 77
fi
exit $failed
