#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails on any source file, script or manual page without an SPDX license
# line.
#   check_license.sh SOURCE_DIR
set -u
cd "$1" || exit 1
missing=$(find . \( -path ./.git -o -path './build*' -o -path ./tests/cases -o -path ./fuzz/corpus \) -prune -o \
	-type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.1' -o -name '*.py' -o -name '*.cmake' \
	-o -name CMakeLists.txt -o -path ./.ci/run \) -print | xargs grep -L 'SPDX-License-Identifier: MIT')
[ -z "$missing" ] || { printf 'no SPDX line: %s\n' $missing; exit 1; }
