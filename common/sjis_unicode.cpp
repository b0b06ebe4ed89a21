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

std::size_t sjis_to_utf8(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	if (*held != 0 && p < end) {
		// The second byte of the pair begun before.
		std::uint32_t c = pair_code_point(*held, *p);
		*held = 0;
		if (c != 0) {
			o += put_utf8(c, o);
			p++;
		} else {
			o += put_utf8(REPLACEMENT_CHARACTER, o);
			if (*p >= 0x80)
				p++;	// a second byte out of the table goes with its lead; an ASCII one is read again
		}
	}
	while (p < end) {
		// A stretch of ASCII, a step at a time.
		unsigned high = high32(p);
		if (high == 0) {
			std::memcpy(o, p, STEP);
			std::size_t k = end - p < static_cast<std::ptrdiff_t>(STEP) ? static_cast<std::size_t>(end - p) : STEP;
			p += k;
			o += k;
			continue;
		}
		std::size_t k = lowest_bit(high);
		std::memcpy(o, p, STEP);
		if (k >= static_cast<std::size_t>(end - p)) {
			o += end - p;
			break;
		}
		p += k;
		o += k;
		unsigned char b = *p++;
		if (!is_sjis_lead_byte(b)) {
			o += put_utf8(single_byte(b), o);
			continue;
		}
		if (p == end) {
			*held = b;
			break;
		}
		std::uint32_t c = pair_code_point(b, *p);
		if (c != 0) {
			o += put_utf8(c, o);
			p++;
		} else {
			o += put_utf8(REPLACEMENT_CHARACTER, o);
			if (*p >= 0x80)
				p++;
		}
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
