#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times gridcast and pagecast's three modes against `tr -d '\r'`, the
# cheapest one-pass filter over the same bytes, on deterministic Shift-JIS
# inputs, and prints a table of the results.
#
#   bench/run.sh [SIZE_MB]        default 100; RUNS=5 timed runs of each
#
# Each program and tr run alternately on the same input, after a warm-up,
# with output to a new file. For each program the table gives the median of its
# time divided by tr's time in the same round, its throughput at the median
# time, and its peak resident memory, at 1 MB and at SIZE_MB. Where valgrind
# is installed it adds instructions per input byte on 10 MB, a figure that
# machine load does not move.
set -euo pipefail

size_mb=${1:-100}
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j --target gridcast pagecast make_input measure >/dev/null
work=$(mktemp -d)
# Outputs go to a file in memory where there is one (BENCH_OUT_DIR to
# choose), so that the kernel's writeback of hundreds of megabytes does not
# land on whichever run happens to cross its threshold.
out_dir=${BENCH_OUT_DIR:-$([ -w /dev/shm ] && mktemp -d /dev/shm/bench.XXXXXX || echo "$work")}
trap 'rm -rf "$work" "$out_dir"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# bench_one INPUT COMMAND...: prints "ratio MB/s peak-KiB"
bench_one() {
	local input=$1
	shift
	local bytes ratios=() times=() peak=0 t r k
	bytes=$(stat -c %s "$input")
	"$build/bench/measure" "$input" "$out_dir/out" "$@" >/dev/null	# warm-up
	"$build/bench/measure" "$input" "$out_dir/out" tr -d '\r' >/dev/null
	for ((i = 0; i < runs; i++)); do
		read -r t k < <("$build/bench/measure" "$input" "$out_dir/out" "$@")
		read -r r _ < <("$build/bench/measure" "$input" "$out_dir/out" tr -d '\r')
		times+=("$t")
		ratios+=("$(awk -v a="$t" -v b="$r" 'BEGIN { print a / b }')")
		((k > peak)) && peak=$k
	done
	t=$(printf '%s\n' "${times[@]}" | median)
	r=$(printf '%s\n' "${ratios[@]}" | median)
	awk -v r="$r" -v t="$t" -v b="$bytes" -v k="$peak" \
		'BEGIN { printf "%.2f %.0f %d\n", r, b / 1e6 / t, k }'
}

# instructions_per_byte INPUT COMMAND...
instructions_per_byte() {
	local input=$1
	shift
	valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
		awk -v b="$(stat -c %s "$input")" '/Collected/ { printf "%.1f", $4 / b }'
}

printf 'C20 name\r\nN8  quantity\r\nN12 unit price\r\nN14 amount\r\nC16 note\r\n' >"$work/bench.prm"
programs=(gridcast pagecast "pagecast -H" "pagecast -Z")
# set_command PROGRAM: the command line to time, in the array `command`
set_command() {
	case $1 in
	gridcast) command=("$build/gridcast" "$work/bench.prm") ;;
	pagecast) command=("$build/pagecast") ;;
	*) command=("$build/pagecast" "${1#pagecast }") ;;
	esac
}
input_kind() { [ "$1" = gridcast ] && echo csv || echo text; }

declare -A result
for mb in 1 "$size_mb"; do
	for kind in csv text; do
		"$build/bench/make_input" $kind $((mb * 1000000)) >"$work/$kind-$mb"
	done
	for program in "${programs[@]}"; do
		set_command "$program"
		result[$program,$mb]=$(bench_one "$work/$(input_kind "$program")-$mb" "${command[@]}")
	done
done
if command -v valgrind >/dev/null; then
	for kind in csv text; do
		"$build/bench/make_input" $kind 10000000 >"$work/$kind-10"
	done
	tr_ipb_csv=$(instructions_per_byte "$work/csv-10" tr -d '\r')
	tr_ipb_text=$(instructions_per_byte "$work/text-10" tr -d '\r')
fi

echo "Inputs: Shift-JIS CSV (5 columns) and text, CR LF lines; $runs timed runs after a warm-up;"
echo "output to a new file in $(df --output=fstype "$out_dir" | tail -n 1) ($out_dir)."
echo "Machine: $(nproc) cores, $(awk '/model name/ { sub(/.*: /, ""); print; exit }' /proc/cpuinfo)."
echo
printf '| program | ratio to tr, 1 MB | ratio to tr, %s MB | MB/s at %s MB | peak RSS, 1 MB | peak RSS, %s MB | instructions/byte (tr) |\n' \
	"$size_mb" "$size_mb" "$size_mb"
echo '|---|---|---|---|---|---|---|'
for program in "${programs[@]}"; do
	read -r r1 _ k1 <<<"${result[$program,1]}"
	read -r rn sn kn <<<"${result[$program,$size_mb]}"
	ipb=n/a
	if command -v valgrind >/dev/null; then
		set_command "$program"
		ipb="$(instructions_per_byte "$work/$(input_kind "$program")-10" "${command[@]}")"
		[ "$(input_kind "$program")" = csv ] && ipb="$ipb ($tr_ipb_csv)" || ipb="$ipb ($tr_ipb_text)"
	fi
	printf '| `%s` | %s | %s | %s | %s KiB | %s KiB | %s |\n' "$program" "$r1" "$rn" "$sn" "$k1" "$kn" "$ipb"
done
