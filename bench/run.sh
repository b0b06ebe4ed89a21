#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times gridcast and pagecast's three modes on deterministic Shift-JIS
# inputs of several shapes, and on UTF-8 forms of some of them, against two
# yardsticks, and prints a table:
#   - `tr -d '\r'`, the cheapest one-pass filter over the same bytes;
#   - the program's write floor: `cat` writing the program's own output
#     into the same place, the time that writing alone takes.
#
#   bench/run.sh [SIZE_MB]        default 100; RUNS=5 timed rounds of each
#
# In each round a program, tr and the write floor run one after the other,
# after a warm-up, each with its output to a new file. For each program and
# shape the table gives the medians of its time divided by tr's and by the
# floor's in the same round, its throughput at the median time, and its
# peak resident memory, at 1 MB and at SIZE_MB. Where valgrind is installed
# it adds callgrind's count of instructions per input byte on 10 MB, a
# figure that machine load does not move, and tr's for the same input, and
# the mispredicted branches per input byte of callgrind's branch
# simulation. It ends with the peak memory of gridcast on the widest rows
# there are: 128 columns of 32767 bytes.
#
# A shape SHAPE.utf8 is SHAPE's text decoded to UTF-8 (make_input), so each
# of its runs writes the very bytes that the Shift-JIS run with -u and the
# same options writes; the table shows the two one below the other. Its
# sizes are SHAPE's: the UTF-8 form of the 100 MB input holds the same
# records in more bytes.
#
# Every figure is of a run that did the work: each run must exit with 0
# and write exactly what the whole-line models of reference/ make of the
# same input (bench/reference), for a UTF-8 form what they make of the
# Shift-JIS input with -u; of a -w page, what follows the table's
# opening or the <pre>, since its head is the cases' to check. A figure whose run
# failed or wrote anything else is shown as FAILED, and the script exits
# with 1. No figure is checked against a target: the script only measures.
set -euo pipefail

size_mb=${1:-100}
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j --target gridcast pagecast make_input measure reference >/dev/null
work=$(mktemp -d)
# Outputs go to a file in memory where there is one (BENCH_OUT_DIR to
# choose), so that the kernel's writeback of hundreds of megabytes does not
# land on whichever run happens to cross its threshold.
out_dir=${BENCH_OUT_DIR:-$([ -w /dev/shm ] && mktemp -d /dev/shm/bench.XXXXXX || echo "$work")}
trap 'rm -rf "$work" "$out_dir"' EXIT
failures=0

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# same_output EXPECTED OUTPUT COMMAND...: whether OUTPUT holds what
# EXPECTED does; for a -w page, from behind the opening of its table's box
# or <pre>.
same_output() {
	local expected=$1 output=$2 skip=0 mark
	shift 2
	case " $* " in
	*" -w "*)
		mark=$'<div class="grid">\r'
		[[ $1 == */pagecast ]] && mark=$'<pre>\r'
		skip=$(grep -a -b -m 1 -x -F "$mark" "$output" | cut -d: -f1) || return 1
		skip=$((skip + ${#mark} + 1))
		;;
	esac
	cmp -s -i "$skip:0" "$output" "$expected"
}

# checked_run EXPECTED INPUT COMMAND...: one timed run; prints "SECONDS
# KIB", or fails when the run exited non-zero or wrote other bytes than
# EXPECTED.
checked_run() {
	local expected=$1 input=$2 figures
	shift 2
	figures=$("$build/bench/measure" "$input" "$out_dir/out" "$@") || return 1
	same_output "$expected" "$out_dir/out" "$@" || return 1
	printf '%s\n' "$figures"
}

# bench_one EXPECTED INPUT COMMAND...: prints "ratio-to-tr ratio-to-floor
# MB/s peak-KiB", or "FAILED".
bench_one() {
	local expected=$1 input=$2
	shift 2
	local bytes tr_out=$work/tr-out ratios=() floors=() times=() peak=0 t r f k
	bytes=$(stat -c %s "$input")
	tr -d '\r' <"$input" >"$tr_out"
	if ! checked_run "$expected" "$input" "$@" >/dev/null; then	# the warm-up
		echo FAILED
		return
	fi
	cp "$out_dir/out" "$work/floor-in"	# the program's own output, for its write floor
	for ((i = 0; i < runs; i++)); do
		if ! read -r t k < <(checked_run "$expected" "$input" "$@"); then
			echo FAILED
			return
		fi
		read -r r _ < <(checked_run "$tr_out" "$input" tr -d '\r')
		read -r f _ < <(checked_run "$work/floor-in" "$work/floor-in" cat)
		times+=("$t")
		ratios+=("$(awk -v a="$t" -v b="$r" 'BEGIN { print a / b }')")
		floors+=("$(awk -v a="$t" -v b="$f" 'BEGIN { print a / b }')")
		((k > peak)) && peak=$k
	done
	t=$(printf '%s\n' "${times[@]}" | median)
	r=$(printf '%s\n' "${ratios[@]}" | median)
	f=$(printf '%s\n' "${floors[@]}" | median)
	awk -v r="$r" -v f="$f" -v t="$t" -v b="$bytes" -v k="$peak" \
		'BEGIN { printf "%.2f %.2f %.0f %d\n", r, f, b / 1e6 / t, k }'
}

# per_byte EXPECTED INPUT COMMAND...: prints "INSTRUCTIONS MISPREDICTS",
# a byte of input, of callgrind with its branch simulation (conditional
# and indirect branches mispredicted), or "FAILED".
per_byte() {
	local expected=$1 input=$2 log=$work/callgrind.log
	shift 2
	if ! valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file=/dev/null "$@" <"$input" \
		>"$out_dir/out" 2>"$log" || ! same_output "$expected" "$out_dir/out" "$@"; then
		echo FAILED
		return
	fi
	awk -v b="$(stat -c %s "$input")" '/Collected/ { printf "%.1f %.4f\n", $4 / b, ($6 + $8) / b }' "$log"
}

printf 'C20 name\r\nN8  quantity\r\nN12 unit price\r\nN14 amount\r\nC16 note\r\n' >"$work/csv.prm"
for i in 1 2 3 4 5 6 7 8; do printf 'C6\r\n'; done >"$work/csv-short.prm"
for i in 1 2 3 4 5; do printf 'N32\r\n'; done >"$work/csv-numeric.prm"
for i in 1 2 3; do printf 'C40\r\n'; done >"$work/csv-kanji.prm"
printf 'N8 slip\r\nC10 date\r\nC24 customer\r\nC32 item\r\nN6 quantity\r\nN10 unit price\r\nN16 amount\r\nN5 tax\r\nC40 note\r\nC18 person\r\n' \
	>"$work/export.prm"

# words WORD...: the words with one space between each two, none empty.
words() { printf '%s\n' "$*"; }

# Each case: the program with its options, then the shape of its input.
cases=("gridcast csv" "gridcast -q csv" "gridcast -w csv" "gridcast csv-short" "gridcast csv-numeric" "gridcast csv-kanji"
	"gridcast export" "gridcast -q export" "gridcast -w export" "gridcast -q -t -w export")
for shape in text text-plain text-spaces text-fullwidth; do
	for mode in "" " -H" " -Z"; do cases+=("pagecast$mode $shape"); done
done
cases+=("pagecast -w text")
# ASCII, the same bytes in either encoding, read as each.
cases+=("gridcast --from=shift_jis csv-short" "gridcast --from=utf-8 csv-short")
# Each UTF-8 form with every option, below the Shift-JIS run that writes
# the same bytes: the same options and -u. Where no option of the
# program's own looks at the input's first bytes, --from=utf-8 says what
# it is. --measure writes its parameter file in the input's encoding, with
# -u or without, so its Shift-JIS run is the one without.
for shape in csv export; do
	for options in "" "-q" "-w" "-q -t -w"; do
		cases+=("$(words gridcast $options -u $shape)" "$(words gridcast ${options:---from=utf-8} $shape.utf8)")
	done
	cases+=("gridcast -q -t --measure $shape" "gridcast -q -t --measure $shape.utf8")
done
for options in "" -H -Z -w; do
	utf8_options=$options
	[ "$options" = -w ] || utf8_options="$options --from=utf-8"
	cases+=("$(words pagecast $options -u text)" "$(words pagecast $utf8_options text.utf8)")
done
shapes=(csv csv-short csv-numeric csv-kanji export text text-plain text-spaces text-fullwidth csv.utf8 export.utf8 text.utf8)

# set_command PROGRAM [OPTION...] SHAPE: the command line to time, in
# `command`, the reference's, in `reference`, the Shift-JIS shape that the
# reference reads, in `source`, and the name of the reference's output, in
# `expected`: a UTF-8 form's is the Shift-JIS shape's with -u, and cases
# that expect the same bytes share it. The reference knows no --from.
set_command() {
	local shape=${*: -1} options=("${@:2:$#-2}") option checked=()
	source=${shape%.utf8}
	for option in "${options[@]}"; do
		[[ $option == --from=* ]] || checked+=("$option")
	done
	[ "$shape" = "$source" ] || checked+=(-u)
	expected=$(words expected "$1" "${checked[@]}" "$source")
	expected=${expected// /_}
	case $1 in
	gridcast)
		# --measure reads no parameter file: it writes one.
		local parameters=("$work/$source.prm")
		[[ " $* " == *" --measure "* ]] && parameters=()
		command=("$build/gridcast" "${options[@]}" "${parameters[@]}")
		reference=("$build/bench/reference" gridcast "${checked[@]}" "${parameters[@]}")
		;;
	*)
		command=("$build/pagecast" "${options[@]}")
		reference=("$build/bench/reference" pagecast "${checked[@]}")
		;;
	esac
}

# expect MB: writes each case's reference output for the inputs of MB
# megabytes, once for the cases that share it, several at a time.
expect() {
	local mb=$1 c n=0
	local -A made=()
	for c in "${cases[@]}"; do
		read -ra words <<<"$c"
		set_command "${words[@]}"
		[ -z "${made[$expected]:-}" ] || continue
		made[$expected]=1
		"${reference[@]}" <"$work/$source-$mb" >"$work/$expected-$mb" &
		if ((++n % $(nproc) == 0)); then wait; fi
	done
	wait
}

declare -A result ipb mispredicts
for mb in 1 "$size_mb"; do
	for shape in "${shapes[@]}"; do
		"$build/bench/make_input" "$shape" $((mb * 1000000)) >"$work/$shape-$mb"
	done
	expect "$mb"
	for c in "${cases[@]}"; do
		read -ra words <<<"$c"
		set_command "${words[@]}"
		result[$c,$mb]=$(bench_one "$work/$expected-$mb" "$work/${words[-1]}-$mb" "${command[@]}")
		[ "${result[$c,$mb]}" != FAILED ] || failures=$((failures + 1))
	done
	[ "$mb" = 1 ] || rm -f "$work"/*-"$mb"
done
if command -v valgrind >/dev/null; then
	for shape in "${shapes[@]}"; do
		"$build/bench/make_input" "$shape" 10000000 >"$work/$shape-10"
		tr -d '\r' <"$work/$shape-10" >"$work/tr-$shape-10"
		read -r instructions _ < <(per_byte "$work/tr-$shape-10" "$work/$shape-10" tr -d '\r')
		ipb[tr,$shape]=$instructions
	done
	expect 10
	for c in "${cases[@]}"; do
		read -ra words <<<"$c"
		set_command "${words[@]}"
		read -r instructions branches < <(per_byte "$work/$expected-10" "$work/${words[-1]}-10" "${command[@]}")
		if [ "$instructions" = FAILED ]; then
			failures=$((failures + 1))
			ipb[$c]=FAILED mispredicts[$c]=FAILED
		else
			ipb[$c]="$instructions (${ipb[tr,${words[-1]}]})" mispredicts[$c]=$branches
		fi
	done
fi

echo "Inputs: deterministic Shift-JIS, and .utf8 the same text in UTF-8, CR LF lines; $runs timed rounds after a warm-up;"
echo "output to a new file in $(df --output=fstype "$out_dir" | tail -n 1) ($out_dir)."
echo "Machine: $(nproc) cores, $(awk '/model name/ { sub(/.*: /, ""); print; exit }' /proc/cpuinfo)."
echo
printf '| program | input | ratio to tr, 1 MB | ratio to tr, %s MB | × floor | MB/s at %s MB | peak RSS, 1 MB | peak RSS, %s MB | instructions/byte (tr) | mispredicted branches/byte |\n' \
	"$size_mb" "$size_mb" "$size_mb"
echo '|---|---|---|---|---|---|---|---|---|---|'
for c in "${cases[@]}"; do
	read -ra words <<<"$c"
	r1=FAILED k1=- rn=FAILED fn=- sn=- kn=-
	[ "${result[$c,1]}" = FAILED ] || read -r r1 _ _ k1 <<<"${result[$c,1]}"
	[ "${result[$c,$size_mb]}" = FAILED ] || read -r rn fn sn kn <<<"${result[$c,$size_mb]}"
	printf '| `%s` | %s | %s | %s | %s | %s | %s KiB | %s KiB | %s | %s |\n' "${words[*]:0:${#words[@]}-1}" "${words[-1]}" \
		"$r1" "$rn" "$fn" "$sn" "$k1" "$kn" "${ipb[$c]:-n/a}" "${mispredicts[$c]:-n/a}"
done

# The widest rows: every row 128 cells of 32767 bytes, about 4 MiB.
for i in $(seq 128); do printf 'C32767\r\n'; done >"$work/widest.prm"
for line in 1 2 3; do
	for field in $(seq 128); do head -c 33000 /dev/zero | tr '\0' x; printf ,; done
	printf '\r\n'
done >"$work/widest-input"
"$build/bench/reference" gridcast "$work/widest.prm" <"$work/widest-input" >"$work/widest-expected"
echo
if read -r _ k < <(checked_run "$work/widest-expected" "$work/widest-input" "$build/gridcast" "$work/widest.prm"); then
	echo "gridcast on rows of 128 cells of 32767 bytes (each row $(($(stat -c %s "$out_dir/out") / 3 / 1024)) KiB): peak RSS $k KiB."
else
	echo "gridcast on rows of 128 cells of 32767 bytes: FAILED"
	failures=$((failures + 1))
fi
if ((failures > 0)); then
	echo "$failures figures FAILED: their runs exited non-zero or wrote other bytes than the reference."
	exit 1
fi
