// SPDX-License-Identifier: MIT
// What a character is, for every engine of both programs: where one
// begins, how many bytes it takes, how many columns it fills, and which
// characters are space units; in scalar forms for the byte-by-byte
// machines and in mask forms for the wide steps.
//
// Two models: Shift-JIS, as the programs have always read it, and UTF-8.
//
// Shift-JIS: a lead byte (81-9F, E0-FC) and the byte after it form one
// double-byte character, two columns wide; every other byte is a character
// of its own, one column wide, so a text's columns are its bytes. Which
// byte begins a character depends on the bytes before it, since a second
// byte may have any value, but no walk from a line's start is needed: a
// byte that is not a lead-byte value ends a character, whether it is a
// character of its own or a second byte, so a run of lead-byte values pairs
// up from the byte behind the last one that is not. The space units are the
// ASCII space, one column, and the full-width space 81 40, two.
//
// UTF-8: as the reader hands it out, whole, valid characters (every
// ill-formed sequence made U+FFFD), so a lead byte tells its character's
// bytes and no character crosses a block's end. A character fills the
// columns of its code point (display_width.h): 0, 1 or 2, and 0 where
// U+200D joins it to the one before it. The space units are the ASCII
// space and the ideographic space U+3000 (E3 80 80), two columns.

#ifndef COMMON_CHARACTER_MODEL_H
#define COMMON_CHARACTER_MODEL_H

#include <cstddef>
#include <cstdint>

#include "common/display_width.h"
#include "common/step_ops.h"

enum CharacterModel : unsigned char { SHIFT_JIS_MODEL, UTF8_MODEL };

constexpr unsigned char SPACE = 0x20;
constexpr unsigned char FULL_WIDTH_SPACE_LEAD = 0x81;
constexpr unsigned char FULL_WIDTH_SPACE_TRAIL = 0x40;

// The two ranges are one after flipping bit 5: 81-9F become A1-BF and
// E0-FC become C0-DC, so one comparison tells.
constexpr bool is_sjis_lead_byte(unsigned char b)
{
	return static_cast<unsigned char>((b ^ 0x20) - 0xA1) < 0x3C;
}
static_assert(!is_sjis_lead_byte(0x80) && is_sjis_lead_byte(0x81) && is_sjis_lead_byte(0x9F) &&
		      !is_sjis_lead_byte(0xA0) && !is_sjis_lead_byte(0xDF) && is_sjis_lead_byte(0xE0) &&
		      is_sjis_lead_byte(0xFC) && !is_sjis_lead_byte(0xFD),
	      "lead bytes are 81-9F and E0-FC");

// Whether the byte at `at` is the second byte of a character begun right
// in front of it; a character must begin at `start` (start <= at).
inline bool ends_in_open_lead(const unsigned char *start, const unsigned char *at)
{
	if (at == start || !is_sjis_lead_byte(at[-1]))
		return false;	// the usual case, decided at once
	const unsigned char *j = at;
	while (j > start && is_sjis_lead_byte(j[-1]))
		j--;
	return (at - j) % 2 == 1;
}

// Whether the two bytes at p are a full-width space, which must begin a
// character there.
inline bool is_full_width_space(const unsigned char *p)
{
	return p[0] == FULL_WIDTH_SPACE_LEAD && p[1] == FULL_WIDTH_SPACE_TRAIL;
}

// The mask forms, for a step of 64 bytes (bit i for byte i).

// The lead-byte values of the step.
template <CpuForm form> inline std::uint64_t lead_values64(const unsigned char *p)
{
	return leads64<form>(p);
}

// The step's 81 bytes that a 40 follows: full-width spaces where they
// begin a character.
template <CpuForm form> inline std::uint64_t full_width_space_leads64(const unsigned char *p)
{
	return followed64<form>(p, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL);
}

// Which bytes of a step begin a double-byte character, given the step's
// lead-byte values and whether its first byte is the second byte of a
// character begun in the step before.
inline std::uint64_t character_begins(std::uint64_t leads, bool first_is_second)
{
	constexpr std::uint64_t EVEN = 0x5555555555555555u;
	leads &= ~static_cast<std::uint64_t>(first_is_second);
	std::uint64_t run_starts = leads & ~(leads << 1);
	// Adding a run's start bit carries through the run and clears it: what
	// is left of `leads` are the runs that start at an odd place.
	std::uint64_t even_runs = leads & ~(leads + (run_starts & EVEN));
	return (even_runs & EVEN) | (leads & ~even_runs & ~EVEN);
}

// UTF-8.

constexpr unsigned char IDEOGRAPHIC_SPACE[3] = {0xE3, 0x80, 0x80};

// The bytes of the character that the byte b begins: 1 for ASCII, else
// by its lead byte (the reader leaves no byte of 80-BF alone).
constexpr std::size_t utf8_sequence_length(unsigned char b)
{
	return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

inline std::uint32_t utf8_code_point(const unsigned char *p, std::size_t n)
{
	switch (n) {
	case 1:
		return p[0];
	case 2:
		return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
	case 3:
		return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
	default:
		return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
	}
}

// The columns of the character of n bytes at p, and whether it is U+200D,
// which joins the one behind it: *after_joiner says whether the one
// before was, and is set for the next.
inline unsigned utf8_columns(const unsigned char *p, std::size_t n, bool *after_joiner)
{
	const std::uint32_t c = utf8_code_point(p, n);
	const unsigned entry = display_width_entry(c);
	const bool joined = *after_joiner && (entry & 4) == 0;
	*after_joiner = c == ZERO_WIDTH_JOINER;
	return joined ? 0 : entry & 3;
}

// The columns of n bytes of whole characters at p, with the joiner's
// state carried as utf8_columns carries it.
inline std::size_t utf8_text_columns(const unsigned char *p, std::size_t n, bool *after_joiner)
{
	std::size_t columns = 0;
	for (const unsigned char *end = p + n; p < end;) {
		if (*p < 0x80) {
			columns++;
			p++;
			*after_joiner = false;
			continue;
		}
		const std::size_t k = utf8_sequence_length(*p);
		columns += utf8_columns(p, k, after_joiner);
		p += k;
	}
	return columns;
}

// The characters that sheets put around amounts, of several bytes: the
// triangles, the yen sign and 円.
inline bool is_utf8_figure_mark(const unsigned char *p, std::size_t n)
{
	if (n != 3)
		return false;
	const std::uint32_t c = utf8_code_point(p, 3);
	return c == 0x25B2 || c == 0x25B3 || c == 0xFFE5 || c == 0x5186;
}

inline bool is_ideographic_space(const unsigned char *p)
{
	return p[0] == IDEOGRAPHIC_SPACE[0] && p[1] == IDEOGRAPHIC_SPACE[1] && p[2] == IDEOGRAPHIC_SPACE[2];
}

#endif
