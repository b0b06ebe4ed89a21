#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the programs in a scratch build tree of its own, installs them into
# a scratch prefix and runs the installed programs. A tree of its own keeps
# the install manifest of the user's build tree as a real install left it.
#   check_install.sh CMAKE SOURCE_DIR CXX
set -eu
cmake=$1
source=$2
cxx=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

"$cmake" -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
"$cmake" --build "$scratch/build" -j 4 >/dev/null
"$cmake" --install "$scratch/build" --prefix "$prefix" >/dev/null
for file in bin/gridcast bin/pagecast share/doc/sjiscast/LICENSE share/doc/sjiscast/README.md \
	share/doc/sjiscast/examples/export.csv share/doc/sjiscast/examples/notice.txt; do
	[ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for page in gridcast pagecast; do	# compressed where gzip is at hand
	[ -f "$prefix/share/man/man1/$page.1.gz" ] || [ -f "$prefix/share/man/man1/$page.1" ] ||
		{ echo "not installed: the manual page of $page"; exit 1; }
done
MANPATH=$prefix/share/man man -w gridcast >/dev/null 2>&1 || ! command -v man >/dev/null ||
	{ echo "man does not find the installed page"; exit 1; }
grep -qx "$prefix/bin/gridcast" "$scratch/build/install_manifest.txt" ||
	{ echo "the manifest does not list bin/gridcast"; exit 1; }

cd "$prefix"
printf 'C3\nN6\n' >p.prm
row=$(printf 'ab,1234\n' | bin/gridcast p.prm | sed -n 3p)
[ "$row" = $'<tr bgcolor="#CCFFFF"><td nowrap>ab </td><td nowrap align="right"> 1,234</td></tr>\r' ] ||
	{ echo "installed gridcast wrote: $row"; exit 1; }
line=$(printf 'a  b\n' | bin/pagecast -Z)
[ "$line" = $'a\x81\x40b\r' ] || { echo "installed pagecast wrote: $line"; exit 1; }
echo "installed and ran: $prefix"
