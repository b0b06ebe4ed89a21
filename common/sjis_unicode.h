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

#include "common/cpu_form.h"
#include "common/step_ops.h"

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

struct Utf8Piece {
	unsigned char *bytes;
	std::size_t count;
};

// The conversion in one form: its table's making and its two entries. Each
// form's table and entries are chosen once, at a run's start, by the
// program's dispatch, which hands them to its writer.
//
// `prepare` makes the converter's table of each pair's UTF-8; once, before
// the first conversion.
//
// `convert` converts n bytes of Shift-JIS to UTF-8 at `to` in one piece
// and returns how many bytes it has. *held is a lead byte left from the
// bytes before, or 0; a lead byte at the end is left there in turn, so a
// character is never split between two calls. `to` has utf8_room(n) bytes,
// and up to STEP more are written past what it returns. Reads up to STEP
// bytes past `from + n`.
//
// `convert_halves` does the same in one piece or two: a form that can may
// split a text of HALVES_LEAST bytes or more that has a line feed in its
// second half behind it, and convert the halves at once, a step of each in
// turn, so that neither waits for the table loads of its last step. It
// returns how many bytes the first piece has; the second is then at
// *second, behind the first in `to`, and else *second has no bytes. `to`
// has utf8_halves_room(n) bytes.
constexpr std::size_t HALVES_LEAST = 8192;
constexpr std::size_t utf8_halves_room(std::size_t n)
{
	return utf8_room(n) + 2 * STEP;	// each piece writes up to a STEP past its end
}
struct Utf8Conversion {
	void (*prepare)();
	std::size_t (*convert)(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to);
	std::size_t (*convert_halves)(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
				      Utf8Piece *second);
};

void prepare_sjis_to_utf8_portable();
extern const Utf8Conversion PORTABLE_UTF8_CONVERSION;	// every form but AVX2 runs this one
#ifdef SJISCAST_HAVE_AVX2
void prepare_sjis_to_utf8_avx2();
extern const Utf8Conversion AVX2_UTF8_CONVERSION;
#endif

// The conversion of a form, for the dispatch.
inline const Utf8Conversion *utf8_conversion_of(CpuForm form)
{
#ifdef SJISCAST_HAVE_AVX2
	if (form == AVX2_FORM)
		return &AVX2_UTF8_CONVERSION;
#endif
	(void)form;
	return &PORTABLE_UTF8_CONVERSION;
}

// What a lead byte left at the end of the text becomes.
std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to);

#endif
