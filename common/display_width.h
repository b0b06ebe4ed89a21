// SPDX-License-Identifier: MIT
// How many columns a code point takes on a fixed-width screen, so that a
// cell of UTF-8 text can be fitted in columns as a cell of Shift-JIS is
// fitted in bytes: every character that Shift-JIS writes in two bytes
// takes two columns, marks and format characters none, the wide and
// full-width characters of East Asian text two, and the rest one. The
// table is generated (make_width_table.py, display_width_table.cpp); its
// comment says where each value comes from.
//
// A zero width joiner (U+200D) glues an emoji sequence together: the code
// point behind it adds no columns, unless it is "never joined" (ASCII,
// letters, digits, blanks, punctuation), which keeps its own.

#ifndef COMMON_DISPLAY_WIDTH_H
#define COMMON_DISPLAY_WIDTH_H

#include <cstdint>

constexpr std::uint32_t ZERO_WIDTH_JOINER = 0x200D;
constexpr std::uint32_t LAST_CODE_POINT = 0x10FFFF;

// The table's levels: the code point's bits from 12 up pick a middle
// block, bits 7 to 11 an entry in it, which picks a leaf of 128 code
// points, two a byte, the even one in the low four bits. An entry's two
// low bits are the columns, the bit above them the never-joined bit.
constexpr unsigned DISPLAY_WIDTH_TOPS = (LAST_CODE_POINT >> 12) + 1;
constexpr unsigned DISPLAY_WIDTH_MIDDLE = 32;
constexpr unsigned DISPLAY_WIDTH_LEAF = 64;
constexpr unsigned DISPLAY_WIDTH_COLUMNS = 3;
constexpr unsigned DISPLAY_WIDTH_NEVER_JOINED = 4;
extern const unsigned char DISPLAY_WIDTH_TOP[DISPLAY_WIDTH_TOPS];	// generated: display_width_table.cpp
extern const unsigned char DISPLAY_WIDTH_MIDDLES[][DISPLAY_WIDTH_MIDDLE];
extern const unsigned char DISPLAY_WIDTH_LEAVES[][DISPLAY_WIDTH_LEAF];

// A code point's entry. A number past the last code point is taken as a
// surrogate is: one column, never joined.
inline unsigned display_width_entry(std::uint32_t cp)
{
	if (cp > LAST_CODE_POINT)
		return 1 | DISPLAY_WIDTH_NEVER_JOINED;
	unsigned leaf = DISPLAY_WIDTH_MIDDLES[DISPLAY_WIDTH_TOP[cp >> 12]][cp >> 7 & 31];
	return DISPLAY_WIDTH_LEAVES[leaf][(cp & 127) >> 1] >> (cp & 1) * 4 & 15;
}

// Columns of a code point, 0, 1 or 2, without the joiner rule.
inline unsigned code_point_columns(std::uint32_t cp)
{
	return display_width_entry(cp) & DISPLAY_WIDTH_COLUMNS;
}

// Whether U+200D in front of it leaves its columns as they are.
inline bool never_joined(std::uint32_t cp)
{
	return (display_width_entry(cp) & DISPLAY_WIDTH_NEVER_JOINED) != 0;
}

#endif
