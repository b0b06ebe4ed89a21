#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times gridcast and pagecast's three modes against `tr -d '\r'`, the
# cheapest one-pass filter over the same bytes, on deterministic Shift-JIS
# inputs of several shapes, and prints a table of the results.
#
#   bench/run.sh [SIZE_MB]        default 100; RUNS=5 timed rounds of each
#
# In each round a program and tr run one after the other on the same input,
# after a warm-up, with output to a new file. For each program and shape the
# table gives the median of its time divided by tr's time in the same round,
# its throughput at the median time, and its peak resident memory, at 1 MB
# and at SIZE_MB. Where valgrind is installed it adds callgrind's count of
# instructions per input byte on 10 MB, a figure that machine load does not
# move, and tr's for the same input. It ends with the peak memory of
# gridcast on the widest rows there are: 128 columns of 32767 bytes. No
# figure is checked against a target: the script only measures.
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

printf 'C20 name\r\nN8  quantity\r\nN12 unit price\r\nN14 amount\r\nC16 note\r\n' >"$work/csv.prm"
for i in 1 2 3 4 5 6 7 8; do printf 'C6\r\n'; done >"$work/csv-short.prm"
for i in 1 2 3 4 5; do printf 'N32\r\n'; done >"$work/csv-numeric.prm"
for i in 1 2 3; do printf 'C40\r\n'; done >"$work/csv-kanji.prm"

# Each case: the program with its options, then the shape of its input.
cases=("gridcast csv" "gridcast csv-short" "gridcast csv-numeric" "gridcast csv-kanji")
for shape in text text-plain text-spaces text-fullwidth; do
	for mode in "" " -H" " -Z"; do cases+=("pagecast$mode $shape"); done
done
shapes=(csv csv-short csv-numeric csv-kanji text text-plain text-spaces text-fullwidth)

# set_command PROGRAM [OPTION] SHAPE: the command line to time, in `command`
set_command() {
	local shape=${*: -1}
	case $1 in
	gridcast) command=("$build/gridcast" "$work/$shape.prm") ;;
	*) command=("$build/pagecast" "${@:2:$#-2}") ;;
	esac
}

declare -A result ipb
for mb in 1 "$size_mb"; do
	for shape in "${shapes[@]}"; do
		"$build/bench/make_input" "$shape" $((mb * 1000000)) >"$work/$shape-$mb"
	done
	for c in "${cases[@]}"; do
		read -ra words <<<"$c"
		set_command "${words[@]}"
		result[$c,$mb]=$(bench_one "$work/${words[-1]}-$mb" "${command[@]}")
	done
	[ "$mb" = 1 ] || rm -f "$work"/*-"$mb"
done
if command -v valgrind >/dev/null; then
	for shape in "${shapes[@]}"; do
		"$build/bench/make_input" "$shape" 10000000 >"$work/$shape-10"
		ipb[tr,$shape]=$(instructions_per_byte "$work/$shape-10" tr -d '\r')
	done
	for c in "${cases[@]}"; do
		read -ra words <<<"$c"
		set_command "${words[@]}"
		ipb[$c]="$(instructions_per_byte "$work/${words[-1]}-10" "${command[@]}") (${ipb[tr,${words[-1]}]})"
	done
fi

echo "Inputs: deterministic Shift-JIS, CR LF lines; $runs timed rounds after a warm-up;"
echo "output to a new file in $(df --output=fstype "$out_dir" | tail -n 1) ($out_dir)."
echo "Machine: $(nproc) cores, $(awk '/model name/ { sub(/.*: /, ""); print; exit }' /proc/cpuinfo)."
echo
printf '| program | input | ratio to tr, 1 MB | ratio to tr, %s MB | MB/s at %s MB | peak RSS, 1 MB | peak RSS, %s MB | instructions/byte (tr) |\n' \
	"$size_mb" "$size_mb" "$size_mb"
echo '|---|---|---|---|---|---|---|---|'
for c in "${cases[@]}"; do
	read -ra words <<<"$c"
	read -r r1 _ k1 <<<"${result[$c,1]}"
	read -r rn sn kn <<<"${result[$c,$size_mb]}"
	printf '| `%s` | %s | %s | %s | %s | %s KiB | %s KiB | %s |\n' "${words[*]:0:${#words[@]}-1}" "${words[-1]}" \
		"$r1" "$rn" "$sn" "$k1" "$kn" "${ipb[$c]:-n/a}"
done

# The widest rows: every row 128 cells of 32767 bytes, about 4 MiB.
for i in $(seq 128); do printf 'C32767\r\n'; done >"$work/widest.prm"
for line in 1 2 3; do
	for field in $(seq 128); do head -c 33000 /dev/zero | tr '\0' x; printf ,; done
	printf '\r\n'
done >"$work/widest-input"
read -r _ k < <("$build/bench/measure" "$work/widest-input" "$out_dir/out" "$build/gridcast" "$work/widest.prm")
echo
echo "gridcast on rows of 128 cells of 32767 bytes (each row $(($(stat -c %s "$out_dir/out") / 3 / 1024)) KiB): peak RSS $k KiB."
