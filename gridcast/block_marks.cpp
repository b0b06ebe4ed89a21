// SPDX-License-Identifier: MIT

#include "gridcast/block_marks.h"

#include "common/byte_search.h"


namespace {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

std::uint64_t step_of_64(unsigned lo, unsigned hi)
{
	return lo | static_cast<std::uint64_t>(hi) << 32;
}

// The masks of one step of 64 bytes: its structural bytes, its bytes of
// 0x80 or more, and its lead-byte values; the last only where there are
// bytes of 0x80 or more, as lead-byte values are.
struct StepMasks {
	std::uint64_t found;
	std::uint64_t high;
	std::uint64_t leads;
	std::uint64_t escapes;
};

template <bool escapes> [[gnu::always_inline]] inline StepMasks step_masks(const unsigned char *p)
{
	StepMasks m;
	m.found = step_of_64(find32(p, CR, COMMA, QUOTE), find32(p + 32, CR, COMMA, QUOTE));
	m.high = step_of_64(high32(p), high32(p + 32));
	m.leads = m.high != 0 ? step_of_64(leads32(p), leads32(p + 32)) : 0;
	m.escapes = escapes ? step_of_64(escapes32(p), escapes32(p + 32)) : 0;
	return m;
}

#ifdef SJISCAST_HAVE_SSE2
// The same from 32 bytes at a time, where the processor has AVX2.
[[gnu::target("avx2")]] inline unsigned found_mask32_avx2(__m256i x)
{
	__m256i at_most = _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(CR)), x);
	__m256i either = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(COMMA)),
					 _mm256_cmpeq_epi8(x, _mm256_set1_epi8(QUOTE)));
	return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(at_most, either)));
}

[[gnu::target("avx2")]] inline unsigned bits_avx2(__m256i x)
{
	return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

template <bool escapes> [[gnu::target("avx2")]] inline StepMasks step_masks_avx2(const unsigned char *p)
{
	__m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
	__m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
	StepMasks m;
	m.found = step_of_64(found_mask32_avx2(x), found_mask32_avx2(y));
	m.high = step_of_64(static_cast<unsigned>(_mm256_movemask_epi8(x)), static_cast<unsigned>(_mm256_movemask_epi8(y)));
	m.leads = step_of_64(bits_avx2(leads_avx2(x)), bits_avx2(leads_avx2(y)));
	m.escapes = escapes ? step_of_64(bits_avx2(escapes_avx2(x)), bits_avx2(escapes_avx2(y))) : 0;
	return m;
}
#endif

// The marks of one step from its masks, with `data`'s clear bits counted
// as unmarked. `first_is_second` says whether the step's first byte is the
// second byte of a character begun in the step before, and is set for the
// next step; returns the structural bytes that are second bytes.
template <bool with_escapes>
[[gnu::always_inline]] inline std::uint64_t mark_step(StepMasks m, std::uint64_t data, std::uint64_t *structural,
						     std::uint64_t *begins, std::uint64_t *escapes,
						     bool *first_is_second)
{
	if (with_escapes)
		*escapes = m.escapes & data;
	std::uint64_t found = m.found & data;
	std::uint64_t seconds = static_cast<std::uint64_t>(*first_is_second);
	std::uint64_t starts = 0;
	if ((m.high & data) != 0) {
		starts = character_begins(m.leads & data, *first_is_second);
		seconds |= starts << 1;
	}
	*first_is_second = starts >> 63 != 0;
	*structural = found;
	*begins = starts;
	return found & seconds;
}

// The whole pass, with the masks of each step from `masks`; the escapes'
// words are written only where they are marked.
template <bool escapes, StepMasks (*masks)(const unsigned char *)>
[[gnu::always_inline]] inline void mark_steps(const unsigned char *block, std::size_t from, std::size_t end,
					      BlockMarks *marks)
{
	const std::size_t first = from >> 6;
	const std::size_t last = end >> 6;
	const std::uint64_t head = ~std::uint64_t{0} << (from & 63);	// the first step's bytes from `from` on
	const std::uint64_t tail = (std::uint64_t{1} << (end & 63)) - 1;	// the last step's bytes in front of `end`
	bool first_is_second = false;
	std::uint64_t seconds = mark_step<escapes>(masks(block + 64 * first), first == last ? head & tail : head,
					  &marks->structural[first], &marks->begins[first], &marks->escapes[first],
					  &first_is_second);
	for (std::size_t i = first + 1; i < last; i++)
		seconds |= mark_step<escapes>(masks(block + 64 * i), ~std::uint64_t{0}, &marks->structural[i], &marks->begins[i],
				     &marks->escapes[i], &first_is_second);
	if (last > first)
		seconds |= mark_step<escapes>(masks(block + 64 * last), tail, &marks->structural[last], &marks->begins[last],
				     &marks->escapes[last], &first_is_second);
	marks->structural[last] |= std::uint64_t{1} << (end & 63);	// the stop byte
	marks->end = end;
	marks->second_structural = seconds != 0;
}

#ifdef SJISCAST_HAVE_SSE2
template <bool escapes>
[[gnu::target("avx2"), gnu::flatten]] void mark_block_avx2(const unsigned char *block, std::size_t from,
							   std::size_t end, BlockMarks *marks)
{
	mark_steps<escapes, step_masks_avx2<escapes>>(block, from, end, marks);
}
#endif

} // namespace

bool marks_use_avx2()
{
#if defined(SJISCAST_HAVE_SSE2) && !defined(SJISCAST_NO_AVX2)
	return __builtin_cpu_supports("avx2");	// a bit that the runtime read at start-up
#else
	return false;
#endif
}

void mark_block_with(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, BlockMarks *marks,
		     bool avx2)
{
#ifdef SJISCAST_HAVE_SSE2
	if (avx2) {
		if (escapes)
			mark_block_avx2<true>(block, from, end, marks);
		else
			mark_block_avx2<false>(block, from, end, marks);
		return;
	}
#endif
	(void)avx2;
	if (escapes)
		mark_steps<true, step_masks<true>>(block, from, end, marks);
	else
		mark_steps<false, step_masks<false>>(block, from, end, marks);
}

void mark_block(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, BlockMarks *marks)
{
	mark_block_with(block, from, end, escapes, marks, marks_use_avx2());
}
