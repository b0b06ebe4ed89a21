#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs.
#   check_install.sh CMAKE BUILD_DIR
set -eu
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for file in bin/gridcast bin/pagecast share/man/man1/gridcast.1 share/man/man1/pagecast.1; do
	[ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

cd "$prefix"
printf 'C3\nN6\n' >p.prm
row=$(printf 'ab,1234\n' | bin/gridcast p.prm | sed -n 3p)
[ "$row" = $'<tr bgcolor="#CCFFFF"><td nowrap>ab </td><td nowrap align="right"> 1,234</td></tr>\r' ] ||
	{ echo "installed gridcast wrote: $row"; exit 1; }
line=$(printf 'a  b\n' | bin/pagecast -Z)
[ "$line" = $'a\x81\x40b\r' ] || { echo "installed pagecast wrote: $line"; exit 1; }
echo "installed and ran: $prefix"
