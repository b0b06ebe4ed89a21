// SPDX-License-Identifier: MIT
// The converter's table of entries and the steps that every form of the
// conversion shares: a character through its entry, a lead byte held for
// the next call, and the last bytes one by one.

#ifndef COMMON_SJIS_UTF8_ENTRIES_H
#define COMMON_SJIS_UTF8_ENTRIES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_search.h"
#include "common/character_model.h"
#include "common/sjis_unicode.h"

namespace sjis_utf8 {

// A code point from U+0800 on, which takes three UTF-8 bytes.
inline void put_utf8_three(std::uint32_t c, unsigned char *to)
{
	to[0] = static_cast<unsigned char>(0xE0 | c >> 12);
	to[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
	to[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
}

inline std::size_t put_utf8(std::uint32_t c, unsigned char *to)
{
	if (c < 0x80) {
		to[0] = static_cast<unsigned char>(c);
		return 1;
	}
	if (c < 0x800) {
		to[0] = static_cast<unsigned char>(0xC0 | c >> 6);
		to[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
		return 2;
	}
	put_utf8_three(c, to);
	return 3;
}

// A byte that stands alone: ASCII and 0x80 are themselves, A1-DF the
// half-width katakana, and every other one no character.
inline std::uint32_t single_byte(unsigned char b)
{
	if (b <= 0x80)
		return b;
	if (b >= 0xA1 && b <= 0xDF)
		return 0xFF61 - 0xA1 + b;
	return REPLACEMENT_CHARACTER;
}

// What each two bytes from 0x80 on at a character's start become, indexed
// by the two as a little-endian number, the first byte the low one, so
// that two bytes loaded as they lie are their index: the UTF-8 bytes, then in the
// last byte their count, two bits up from it how many of the two bytes the
// character takes, and two marks for the wide steps: the top bit where the
// two are a pair of three UTF-8 bytes, the bit below it where the first is
// a half-width katakana. So a pair, a half-width katakana, a lone byte and
// a pair that is none (whose ASCII second byte is read again) all go out
// as one load and one four-byte copy, the fourth byte written over by the
// next character. Made once from the table of code points; the entries of
// an ASCII first byte stay zero, with neither mark.
constexpr std::size_t COUNTS = 3;	// the entry's byte that holds the counts
constexpr unsigned TAKEN_SHIFT = 4;
constexpr unsigned char THREE_BYTE_PAIR = 0x80;
constexpr unsigned char KATAKANA = 0x40;
extern unsigned char utf8_of[256 * 256][4];	// made by prepare_sjis_to_utf8 (sjis_utf8_table.cpp)

inline unsigned index_of(unsigned first, unsigned second)
{
	return second << 8 | first;
}

// The character that a byte of 0x80 or more and the byte after it begin,
// to *o; returns how many of the two it takes.
inline std::size_t put_character(unsigned char first, unsigned char second, unsigned char **o)
{
	const unsigned char *entry = utf8_of[index_of(first, second)];
	std::memcpy(*o, entry, 4);
	*o += entry[COUNTS] & 0x0F;
	return entry[COUNTS] >> TAKEN_SHIFT & 3;
}

// A byte of 0x80 or more that is the last to convert: a byte that stands
// alone, whose character the byte after it does not change, or a lead
// byte, which waits in *held for the byte after it.
inline void put_last(unsigned char b, unsigned char **o, unsigned char *held)
{
	if (is_sjis_lead_byte(b))
		*held = b;
	else
		put_character(b, 0, o);
}

// The second byte of the pair begun before, or an ASCII byte that is read
// again.
inline void take_held(const unsigned char **at_p, const unsigned char *end, unsigned char **at_o,
		      unsigned char *held)
{
	if (*held != 0 && *at_p < end) {
		*at_p += put_character(*held, **at_p, at_o) - 1;
		*held = 0;
	}
}

inline std::size_t copy32_to_first_high_plain(const unsigned char *p, unsigned char *o)
{
	std::memcpy(o, p, STEP);
	return low_zeros(high32(p));
}

// The last bytes, from p to end, in turn a stretch of ASCII copied a
// step at a time by copy_ascii (which copies STEP bytes and returns how
// many of them from the first are ASCII) and the characters of 0x80 or
// more behind it one after another. Returns the end of what they became.
template <std::size_t (*copy_ascii)(const unsigned char *, unsigned char *)>
[[gnu::always_inline]] inline unsigned char *convert_tail(const unsigned char *p, const unsigned char *end,
							  unsigned char *o, unsigned char *held)
{
	while (p < end) {
		const std::size_t k = copy_ascii(p, o);
		p += k;
		o += k;
		if (p >= end)
			return o - (p - end);	// the copy's bytes behind the end do not count
		while (p + 1 < end && *p >= 0x80)
			p += put_character(p[0], p[1], &o);
		if (p + 1 == end && *p >= 0x80) {
			put_last(*p, &o, held);
			break;
		}
	}
	return o;
}

// The entries that do not depend on the table of pairs, and the table's
// start for the forms that fill in the pairs.
void prepare_entries_but_pairs();
void set_entry(unsigned first, unsigned second, std::uint32_t c, unsigned taken);

} // namespace sjis_utf8

#endif
