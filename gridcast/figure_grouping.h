// SPDX-License-Identifier: MIT
// A figure of digits and points grouped in a fixed count of steps: the
// commas after every three of its first `places` bytes, counted from the
// right, come from a table of byte moves by the count of places, one
// shuffle for each half of 32 bytes, not from a loop over the commas. The
// portable and SSE2 forms, which have no byte shuffle, take the loop of
// group_thousands (cell_format.h); both give the same bytes.

#ifndef GRIDCAST_FIGURE_GROUPING_H
#define GRIDCAST_FIGURE_GROUPING_H

#include <cstddef>

#include "common/cpu_form.h"
#include "gridcast/cell_format.h"

#ifdef SJISCAST_HAVE_AVX2
#include <immintrin.h>
#endif

constexpr std::size_t GROUPED_BYTES = 32;	// what one grouping writes, and at most the grouped text's length

// The moves for a count of places: output byte j of each half is the
// text's byte `from[j]` (of the half's source, which for the second half
// begins `high_source` bytes into the text), or a comma where from[j] is
// 0x80, which a shuffle makes 0 and the comma mask fills.
struct FigureMoves {
	unsigned char low_from[16];
	unsigned char low_commas[16];
	unsigned char high_from[16];
	unsigned char high_commas[16];
	unsigned char high_source;
	unsigned char commas;
};

constexpr std::size_t MOST_GROUPED_PLACES = GROUPED_BYTES;

// Where output byte j of a figure with `places` places comes from: the
// text's byte, or -1 for a comma.
constexpr int grouped_source(std::size_t places, std::size_t j)
{
	const std::size_t commas = commas_for(places);
	if (commas == 0)
		return static_cast<int>(j);
	const std::size_t first = places - 3 * commas;	// the first group's places, 1 to 3
	if (j >= places + commas)
		return static_cast<int>(j - commas);
	if (j < first)
		return static_cast<int>(j);
	const std::size_t t = j - first;
	if (t % 4 == 0)
		return -1;
	return static_cast<int>(first + t / 4 * 3 + t % 4 - 1);
}

constexpr FigureMoves figure_moves(std::size_t places)
{
	FigureMoves m = {};
	m.commas = static_cast<unsigned char>(commas_for(places));
	int lowest = 16;	// the second half's lowest source byte
	for (std::size_t j = 16; j < 32; j++) {
		const int from = grouped_source(places, j);
		if (from >= 0 && from < lowest)
			lowest = from;
	}
	m.high_source = static_cast<unsigned char>(lowest);
	for (std::size_t j = 0; j < 16; j++) {
		const int low = grouped_source(places, j);
		m.low_from[j] = static_cast<unsigned char>(low < 0 ? 0x80 : low);
		m.low_commas[j] = low < 0 ? ',' : 0;
		const int high = grouped_source(places, j + 16);
		m.high_from[j] = static_cast<unsigned char>(high < 0 ? 0x80 : high - lowest);
		m.high_commas[j] = high < 0 ? ',' : 0;
	}
	return m;
}

struct FigureMoveTable {
	FigureMoves of[MOST_GROUPED_PLACES + 1];
};

constexpr FigureMoveTable figure_move_table()
{
	FigureMoveTable t = {};
	for (std::size_t places = 0; places <= MOST_GROUPED_PLACES; places++)
		t.of[places] = figure_moves(places);
	return t;
}

inline constexpr FigureMoveTable FIGURE_MOVES = figure_move_table();

// Writes the sign, then the n bytes of a figure's text, one byte a place,
// grouped by its first `places` (at most MOST_GROUPED_PLACES), to
// `number`, as group_thousands does, where n and its commas come to at
// most GROUPED_BYTES; writes 1 + GROUPED_BYTES bytes, those behind the
// grouped text of no meaning, and reads GROUPED_BYTES bytes of the text.
template <CpuForm form>
inline void group_figure(unsigned char sign, const unsigned char *text, std::size_t n, std::size_t places,
			 unsigned char *number)
{
	group_thousands(sign, text, n, places, false, number);
}

#ifdef SJISCAST_HAVE_AVX2
template <>
[[gnu::target("avx2")]] inline void group_figure<AVX2_FORM>(unsigned char sign, const unsigned char *text, std::size_t,
							   std::size_t places, unsigned char *number)
{
	unsigned char *out = number + 1;
	const FigureMoves *m = &FIGURE_MOVES.of[places];
	const auto load = [](const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
	const __m128i low = _mm_or_si128(_mm_shuffle_epi8(load(text), load(m->low_from)), load(m->low_commas));
	const __m128i high = _mm_or_si128(_mm_shuffle_epi8(load(text + m->high_source), load(m->high_from)),
					  load(m->high_commas));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(out), low);
	_mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), high);
	*number = sign;
}
#endif

#endif
