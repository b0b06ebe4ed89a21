// SPDX-License-Identifier: MIT
// Shift-JIS as today's browsers decode a Shift_JIS page, and the same
// text written as UTF-8. A byte up to 0x80 is itself, A1 to DF are the
// half-width katakana U+FF61 to U+FF9F, a lead byte and a second byte of
// 40-7E or 80-FC make a pair that the table maps (the user-defined area
// among them), and anything else is no character and becomes U+FFFD: a
// lone byte, a pair the table has no character for (whose second byte,
// where it is ASCII, is then read again as a character of its own), and
// a lead byte at the very end.

#ifndef COMMON_SJIS_UNICODE_H
#define COMMON_SJIS_UNICODE_H

#include <cstddef>
#include <cstdint>

#include "common/byte_search.h"

constexpr std::size_t SJIS_POINTERS = 60 * 188;
extern const std::uint16_t SJIS_PAIR_CODE_POINTS[SJIS_POINTERS];	// generated: sjis_table.cpp

constexpr std::uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// A pair's place in the table, or SJIS_POINTERS where its second byte is
// out of range; the lead must be a lead byte.
inline std::size_t sjis_pointer(unsigned char lead, unsigned char trail)
{
	unsigned row = lead - (lead < 0xA0 ? 0x81u : 0xC1u);
	if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
		return SJIS_POINTERS;
	return row * 188 + trail - (trail < 0x7F ? 0x40u : 0x41u);
}

// The most UTF-8 bytes that n bytes of Shift-JIS become (a byte may
// become three), a lead byte held from before included.
constexpr std::size_t utf8_room(std::size_t n)
{
	return 3 * n + 3;
}

// Makes the converter's table of each pair's UTF-8; once, before the
// first conversion.
void prepare_sjis_to_utf8();

// Converts n bytes of Shift-JIS to UTF-8 at `to`, in one piece or two,
// and returns how many bytes the first has. *held is a lead byte left from
// the bytes before, or 0; a lead byte at the end is left there in turn, so
// a character is never split between two calls. With AVX2 a text of
// HALVES_LEAST bytes or more that has a line feed in its second half is
// split behind it, and the halves are converted at once, a step of each in
// turn, so that neither waits for the table loads of its last step; the
// second piece is then at *second, behind the first in `to`, and else
// *second has no bytes. `to` has utf8_halves_room(n) bytes. Reads up to
// STEP bytes past `from + n`.
constexpr std::size_t HALVES_LEAST = 8192;
constexpr std::size_t utf8_halves_room(std::size_t n)
{
	return utf8_room(n) + 2 * STEP;	// each piece writes up to a STEP past its end
}
struct Utf8Piece {
	unsigned char *bytes;
	std::size_t count;
};
std::size_t sjis_to_utf8_halves(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
				Utf8Piece *second);

// On x86-64 the conversion takes runs of pairs eight at a time with AVX2
// where the processor has it; the output is the same. Whether it does, and
// the conversion in one piece with either form, for the checks that hold
// one to the other: `to` has utf8_room(n) bytes, and up to STEP more are
// written past what it returns.
bool utf8_uses_avx2();
std::size_t sjis_to_utf8_with(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
			      bool avx2);

// What a lead byte left at the end of the text becomes.
std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to);

#endif
