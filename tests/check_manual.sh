#!/usr/bin/env bash
# Renders one manual page and fails on any warning that man prints.
#   check_manual.sh PAGE.1
set -u
if ! command -v man >/dev/null; then
	echo "skipped: man is not installed"
	exit 77
fi
warnings=$(man --warnings -l "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
	printf '%s\n' "$warnings"
	exit 1
fi
