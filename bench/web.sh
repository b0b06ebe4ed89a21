#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page against the native program, side by side, on an export
# of SIZE_MB (default 20) from bench/make_input: gridcast -q -t --measure,
# then -q -t -w -u, timed natively and in headless Chromium from file://
# (bench/web_speed.py says how). Needs emscripten, Debian's chromium,
# chromium-driver and python3-selenium.
#
#   bench/web.sh [SIZE_MB]        RUNS=5 rounds; SJISCAST_WEB_SIMD128=OFF for the portable page
set -euo pipefail

size_mb=${1:-20}
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSJISCAST_WEB=ON \
	-DSJISCAST_WEB_SIMD128="${SJISCAST_WEB_SIMD128:-ON}" >/dev/null
cmake --build "$build" -j --target gridcast make_input web_page >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_input" export $((size_mb * 1000000)) >"$work/export.csv"
/usr/bin/python3 "$root/bench/web_speed.py" "$build/web/sjiscast.html" "$build" "$work/export.csv" "$runs"
