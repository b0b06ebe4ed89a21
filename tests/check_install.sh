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
"$cmake" --build "$scratch/build" -j 4 --target gridcast pagecast >/dev/null
"$cmake" --install "$scratch/build" --prefix "$prefix" >/dev/null
for file in bin/gridcast bin/pagecast share/man/man1/gridcast.1 share/man/man1/pagecast.1 \
	share/doc/sjiscast/LICENSE share/doc/sjiscast/README.md; do
	[ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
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
