// SPDX-License-Identifier: MIT

#include "common/sjis_unicode.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

std::size_t put_utf8(std::uint32_t c, unsigned char *to)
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
	to[0] = static_cast<unsigned char>(0xE0 | c >> 12);
	to[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
	to[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
	return 3;
}

// A byte that stands alone: ASCII and 0x80 are themselves, A1-DF the
// half-width katakana, and every other one no character.
std::uint32_t single_byte(unsigned char b)
{
	if (b <= 0x80)
		return b;
	if (b >= 0xA1 && b <= 0xDF)
		return 0xFF61 - 0xA1 + b;
	return REPLACEMENT_CHARACTER;
}

// The pair of a lead byte and the byte after it: its character, or 0 where
// it is none.
std::uint32_t pair_code_point(unsigned char lead, unsigned char trail)
{
	std::size_t pointer = sjis_pointer(lead, trail);
	return pointer < SJIS_POINTERS ? SJIS_PAIR_CODE_POINTS[pointer] : 0;
}

} // namespace

namespace {

// Each pair's UTF-8, its bytes from the lowest up and its length in the
// top byte, or 0 where the pair is no character: made once from the table
// of code points, so that a pair goes out as one load and a few stores.
// A pair's entry is at lead_rows[lead] + trail_columns[trail]; a byte that
// is no lead, or no second byte, leads into the zeros behind the table.
constexpr std::size_t NO_PAIR = SJIS_POINTERS;
std::uint32_t pair_utf8[3 * SJIS_POINTERS];
std::uint16_t lead_rows[256];
std::uint16_t trail_columns[256];

std::uint32_t packed_utf8(std::uint32_t c)
{
	unsigned char bytes[4] = {0, 0, 0, 0};
	std::size_t n = put_utf8(c, bytes);
	return bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[2]) << 16 |
	       static_cast<std::uint32_t>(n) << 24;
}

// A lead byte and the byte at p after it: their character, or U+FFFD.
// Returns where the next character begins: behind the second byte, but
// at it where an ASCII byte makes no pair, as it is read again.
const unsigned char *put_pair(unsigned char lead, const unsigned char *p, unsigned char **o)
{
	std::uint32_t c = pair_code_point(lead, *p);
	*o += put_utf8(c != 0 ? c : REPLACEMENT_CHARACTER, *o);
	return c != 0 || *p >= 0x80 ? p + 1 : p;
}

// A character that needs a look of its own: a byte that stands alone, a
// pair out of the table or one whose second byte is out of range, or a
// lead byte at the end, which waits in *held. Returns where the next
// character begins.
const unsigned char *put_unusual(const unsigned char *p, const unsigned char *end, unsigned char **o,
				 unsigned char *held)
{
	unsigned char b = *p++;
	if (!is_sjis_lead_byte(b)) {
		*o += put_utf8(single_byte(b), *o);
		return p;
	}
	if (p == end) {
		*held = b;
		return p;
	}
	return put_pair(b, p, o);
}

} // namespace

void prepare_sjis_to_utf8()
{
	for (std::size_t i = 0; i < SJIS_POINTERS; i++)
		pair_utf8[i] = SJIS_PAIR_CODE_POINTS[i] != 0 ? packed_utf8(SJIS_PAIR_CODE_POINTS[i]) : 0;
	for (unsigned b = 0; b < 256; b++) {
		unsigned char byte = static_cast<unsigned char>(b);
		lead_rows[b] = static_cast<std::uint16_t>(is_sjis_lead_byte(byte) ? sjis_pointer(byte, 0x40) : NO_PAIR);
		std::size_t column = sjis_pointer(0x81, byte);
		trail_columns[b] = static_cast<std::uint16_t>(column < SJIS_POINTERS ? column : NO_PAIR);
	}
}

std::size_t sjis_to_utf8(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	if (*held != 0 && p < end) {
		p = put_pair(*held, p, &o);	// the second byte of the pair begun before
		*held = 0;
	}
	while (p < end) {
		// A stretch of ASCII, a step at a time.
		unsigned high = high32(p);
		std::memcpy(o, p, STEP);
		std::size_t left = static_cast<std::size_t>(end - p);
		std::size_t k = high == 0 ? STEP : lowest_bit(high);
		if (k >= left) {
			o += left;
			break;
		}
		p += k;
		o += k;
		// Then the characters of 0x80 or more behind it, one after another.
		do {
			unsigned b = *p;
			if (b >= 0xA1 && b <= 0xDF) {	// half-width katakana, U+FF61 to U+FF9F
				std::uint32_t c = 0xFF61 - 0xA1 + b;
				o[0] = 0xEF;
				o[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
				o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
				o += 3;
				p++;
				continue;
			}
			std::uint32_t entry = pair_utf8[lead_rows[b] + trail_columns[p[1]]];	// p[1] may be the slack's
			if (entry == 0 || p + 1 == end) {
				p = put_unusual(p, end, &o, held);
				continue;
			}
			o[0] = static_cast<unsigned char>(entry);
			o[1] = static_cast<unsigned char>(entry >> 8);
			o[2] = static_cast<unsigned char>(entry >> 16);	// a third byte of a two-byte one is written over
			o += entry >> 24;
			p += 2;
		} while (p < end && *p >= 0x80);
	}
	return static_cast<std::size_t>(o - to);
}

std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to)
{
	if (*held == 0)
		return 0;
	*held = 0;
	return put_utf8(REPLACEMENT_CHARACTER, to);
}
