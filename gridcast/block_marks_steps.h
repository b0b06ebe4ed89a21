// SPDX-License-Identifier: MIT
// The mark pass's step of 64 bytes, written once over the form's vector
// operations (common/step_ops.h); each form's entry point instantiates it.

#ifndef GRIDCAST_BLOCK_MARKS_STEPS_H
#define GRIDCAST_BLOCK_MARKS_STEPS_H

#include <cstdint>

#ifdef SJISCAST_HAVE_AVX2
#include <immintrin.h>
#endif

#include "common/character_model.h"
#include "gridcast/block_marks.h"

namespace block_mark_steps {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

// The masks of one step of 64 bytes: its structural bytes, its bytes of
// 0x80 or more, its lead-byte values (only where there are bytes of 0x80
// or more, as lead-byte values are), and where asked its bytes to escape.
struct StepMasks {
	std::uint64_t found;
	std::uint64_t high;
	std::uint64_t leads;
	std::uint64_t escapes;
};

template <CpuForm form, bool escapes, bool sjis>
[[gnu::always_inline]] inline StepMasks step_masks(const unsigned char *p)
{
	StepMasks m;
	m.found = find64<form>(p, CR, COMMA, QUOTE);
	m.high = high64<form>(p);
	m.leads = sjis && m.high != 0 ? lead_values64<form>(p) : 0;
	m.escapes = escapes ? escapes64<form>(p) : 0;
	return m;
}

// The marks of one step from its masks, with `data`'s clear bits counted
// as unmarked. `first_is_second` says whether the step's first byte is the
// second byte of a character begun in the step before, and is set for the
// next step; returns the structural bytes that are second bytes.
template <bool with_escapes, bool sjis>
[[gnu::always_inline]] inline std::uint64_t mark_step(StepMasks m, std::uint64_t data, std::uint64_t *structural,
						     std::uint64_t *begins, std::uint64_t *escapes,
						     bool *first_is_second, std::uint64_t *high_seen)
{
	*high_seen |= m.high & data;
	if (with_escapes)
		*escapes = m.escapes & data;
	std::uint64_t found = m.found & data;
	std::uint64_t seconds = static_cast<std::uint64_t>(*first_is_second);
	std::uint64_t starts = 0;
	if (sjis && (m.high & data) != 0) {
		starts = character_begins(m.leads & data, *first_is_second);
		seconds |= starts << 1;
	}
	*first_is_second = starts >> 63 != 0;
	*structural = found;
	*begins = starts;
	return found & seconds;
}

// The whole pass; the escapes' words are written only where they are
// marked.
template <CpuForm form, bool escapes, bool sjis>
[[gnu::always_inline]] inline void mark_steps(const unsigned char *block, std::size_t from, std::size_t end,
					      BlockMarks *marks)
{
	const std::size_t first = from >> 6;
	const std::size_t last = end >> 6;
	const std::uint64_t head = ~std::uint64_t{0} << (from & 63);	// the first step's bytes from `from` on
	const std::uint64_t tail = (std::uint64_t{1} << (end & 63)) - 1;	// the last step's bytes in front of `end`
	bool first_is_second = false;
	std::uint64_t high_seen = 0;
	std::uint64_t seconds = mark_step<escapes, sjis>(step_masks<form, escapes, sjis>(block + 64 * first),
							 first == last ? head & tail : head, &marks->structural[first],
							 &marks->begins[first], &marks->escapes[first], &first_is_second,
							 &high_seen);
	for (std::size_t i = first + 1; i < last; i++)
		seconds |= mark_step<escapes, sjis>(step_masks<form, escapes, sjis>(block + 64 * i), ~std::uint64_t{0},
						    &marks->structural[i], &marks->begins[i], &marks->escapes[i],
						    &first_is_second, &high_seen);
	if (last > first)
		seconds |= mark_step<escapes, sjis>(step_masks<form, escapes, sjis>(block + 64 * last), tail,
						    &marks->structural[last], &marks->begins[last], &marks->escapes[last],
						    &first_is_second, &high_seen);
	marks->any_high = high_seen != 0;
	marks->structural[last] |= std::uint64_t{1} << (end & 63);	// the stop byte
	marks->end = end;
	marks->second_structural = seconds != 0;
}

template <CpuForm form>
[[gnu::always_inline]] inline void mark_block_in(const unsigned char *block, std::size_t from, std::size_t end,
						 bool escapes, bool sjis, BlockMarks *marks)
{
	if (sjis) {
		if (escapes)
			mark_steps<form, true, true>(block, from, end, marks);
		else
			mark_steps<form, false, true>(block, from, end, marks);
	} else if (escapes) {
		mark_steps<form, true, false>(block, from, end, marks);
	} else {
		mark_steps<form, false, false>(block, from, end, marks);
	}
}

// The bits of a word one after another: the count of a word's bits, and
// its lowest.
template <CpuForm form> inline unsigned count_bits(std::uint64_t w)
{
	return static_cast<unsigned>(__builtin_popcountll(w));
}

template <CpuForm form> inline unsigned lowest_bit_of(std::uint64_t w)
{
	return static_cast<unsigned>(__builtin_ctzll(w | std::uint64_t{1} << 63));	// 63 for no bit, never read
}

#ifdef SJISCAST_HAVE_AVX2
template <> [[gnu::target("bmi")]] inline unsigned lowest_bit_of<AVX2_FORM>(std::uint64_t w)
{
	return static_cast<unsigned>(_tzcnt_u64(w));	// 64 for no bit, never read
}
#endif

// Each word writes the places of its first 8 bits whatever it holds, and
// those of 8 more where it has more than 8: a word of a line of fields
// seldom has more, so the listing seldom branches on a count.
template <CpuForm form> [[gnu::always_inline]] inline void list_structurals_in(BlockMarks *marks, std::size_t from)
{
	std::uint32_t *out = marks->structural_list;
	const std::size_t last = marks->end >> 6;
	for (std::size_t i = from >> 6; i <= last; i++) {
		std::uint64_t w = marks->structural[i];
		const std::uint32_t base = static_cast<std::uint32_t>(64 * i);
		const unsigned count = count_bits<form>(w);
		for (int k = 0; k < 8; k++) {
			out[k] = base + lowest_bit_of<form>(w);
			w &= w - 1;
		}
		if (__builtin_expect(count > 8, 0)) {
			for (int k = 8; k < 16; k++) {
				out[k] = base + lowest_bit_of<form>(w);
				w &= w - 1;
			}
			for (unsigned k = 16; k < count; k++) {
				out[k] = base + lowest_bit_of<form>(w);
				w &= w - 1;
			}
		}
		out += count;
	}
	for (std::size_t k = 0; k < STOP_COPIES; k++)
		out[k] = static_cast<std::uint32_t>(marks->end);
	marks->listed = static_cast<std::size_t>(out - marks->structural_list);
}

} // namespace block_mark_steps

#endif
