#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every recipe of the README that is marked <!-- run: NAME --> as the
# README gives it, in sh or, where it needs it, bash, in a scratch folder
# with the files it names,
# and checks what it made. A recipe the README has and this script does not
# know, or one it knows and the README lost, fails the check, so that no
# command in the README goes stale.
#   check_readme.sh SOURCE_DIR BIN_DIR
set -u
source=$1
PATH=$2:$PATH
examples=$source/examples
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

recipe() { # NAME: the commands of the README's recipe NAME
	sed -n "/^<!-- run: $1 -->\$/,/^<!-- \\/run -->\$/p" "$source/README.md" | sed '1d;$d;s/^    //'
}

fail() {
	echo "recipe $name: $*"
	exit 1
}

known="measure row notice export utf-8"
marked=$(sed -n 's/^<!-- run: \(.*\) -->$/\1/p' "$source/README.md" | tr '\n' ' ')
[ "$marked" = "$known " ] || fail "the README marks [$marked], this check knows [$known]"

for name in $known; do
	commands=$(recipe "$name")
	[ -n "$commands" ] || fail "not in the README"
	dir=$scratch/$name
	mkdir "$dir"
	case $name in
	row) printf 'C5\nN7\n' >"$dir/p.prm" ;;
	notice) cp "$examples/notice.txt" "$dir/" ;;
	export) cp "$examples/export.csv" "$dir/" ;;
	utf-8)
		# The export as Excel's "CSV UTF-8" writes it.
		cp "$examples/export.prm" "$dir/p.prm"
		{ printf '\357\273\277'; iconv -f CP932 -t UTF-8 "$examples/export.csv"; } >"$dir/data.csv" ||
			fail "iconv is missing"
		;;
	esac
	# In sh where the README does not say bash.
	shell=sh
	case $commands in *pipefail*) shell=bash ;; esac
	output=$(cd "$dir" && $shell -e -c "$commands") || fail "failed in $shell"
	case $name in
	measure) [ "$output" = $'C18 column 1\r' ] || fail "printed $output, not C18" ;;
	row)
		[ "$output" = $'<tr bgcolor="#CCFFFF"><td nowrap>abc  </td><td nowrap align="right">  1,234</td></tr>\r' ] ||
			fail "printed $output"
		grep -qF '<tr bgcolor="#CCFFFF"><td nowrap>abc  </td><td nowrap' "$source/README.md" || fail "the README's row is not the row"
		;;
	notice)
		cmp "$dir/notice.html" "$examples/notice-web.html" || fail "a page other than the example's"
		pagecast -H <"$examples/notice.txt" | tr -d '\r' | cmp - "$dir/notice-spaces.txt" || fail "other lines"
		! grep -q $'\r' "$dir/notice-spaces.txt" || fail "CR left in the text"
		;;
	export)
		# The measured columns fit: no cell is filled with '#', and the
		# page is the one the measured file makes.
		[ "$(wc -l <"$dir/export.prm")" = "$(head -n 1 "$examples/export.csv" | tr ',' '\n' | wc -l)" ] ||
			fail "not a column for each field of the heading"
		! grep -q '>##*</td>' "$dir/export.html" || fail "a cell filled with #"
		gridcast -q -t -w --title='売上 2024' "$dir/export.prm" <"$examples/export.csv" | cmp - "$dir/export.html" ||
			fail "another page"
		grep -q "<title>$(printf '%s' '売上 2024' | iconv -f UTF-8 -t CP932)</title>" "$dir/export.html" ||
			fail "not the title given"
		;;
	utf-8)
		# Read as it is: the page of the Shift-JIS export with -u.
		gridcast -q -t -w -u "$examples/export.prm" <"$examples/export.csv" | cmp - "$dir/data.html" ||
			fail "a page other than the export's in UTF-8"
		;;
	esac
	echo "recipe $name: as the README says"
done
