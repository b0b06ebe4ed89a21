// SPDX-License-Identifier: MIT

#include "pagecast/space_conversion.h"

#include <cstring>

#include "common/sjis.h"

// Both passes copy the line whole and then change only the few places that
// can need it, found with memchr, deciding at each whether it begins a
// character. That
// takes no walk from the line's start: the lead-byte values just in front
// of a byte pair up from the nearest byte that is not a lead-byte value (a
// one-byte character or a second byte, so a character begins behind it).
// The walk back stops at a position already known to begin a character, so
// no byte is looked at twice that way.

namespace {

// Whether src[i] begins a character, given that src[start] (start <= i) does.
inline bool begins_character(const unsigned char *src, std::size_t start, std::size_t i)
{
	std::size_t j = i;
	while (j > start && is_sjis_lead_byte(src[j - 1]))
		j--;
	return (i - j) % 2 == 0;
}

inline std::size_t find_byte(const unsigned char *src, std::size_t from, std::size_t n, unsigned char b)
{
	const void *p = from < n ? std::memchr(src + from, b, n - from) : nullptr;
	return p ? static_cast<std::size_t>(static_cast<const unsigned char *>(p) - src) : n;
}

// Whether the line's last byte is a lead byte that begins a character,
// given that src[start] (start <= n) begins one.
inline bool ends_in_lone_lead_byte(const unsigned char *src, std::size_t start, std::size_t n)
{
	return n > start && is_sjis_lead_byte(src[n - 1]) && begins_character(src, start, n - 1);
}

} // namespace

std::size_t to_half_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends)
{
	std::memcpy(dst, src, n);
	// A full-width space is found by its second byte: 0x40 is rare in
	// Shift-JIS text, while 0x81 begins all the common punctuation.
	std::size_t start = 0;	// begins a character
	for (std::size_t k = find_byte(src, 1, n, FULL_WIDTH_SPACE_TRAIL); k < n;
	     k = find_byte(src, k + 1, n, FULL_WIDTH_SPACE_TRAIL)) {
		std::size_t i = k - 1;
		if (src[i] != FULL_WIDTH_SPACE_LEAD || i < start)
			continue;
		if (begins_character(src, start, i)) {
			dst[i] = ' ';
			dst[k] = ' ';
			start = k + 1;
		} else {
			start = k;	// the 81 is a second byte, so the 40 begins a character
		}
	}
	return !line_ends && ends_in_lone_lead_byte(src, start, n) ? n - 1 : n;
}

std::size_t to_full_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends)
{
	std::memcpy(dst, src, n);
	std::size_t start = 0;	// begins a character
	for (std::size_t i = find_byte(src, 0, n, ' '); i < n; i = find_byte(src, start, n, ' ')) {
		if (!begins_character(src, start, i)) {
			start = i + 1;	// a space that is a second byte
			continue;
		}
		// A run of one-byte spaces begins at i: pair it from the left.
		while (i + 1 < n && src[i] == ' ' && src[i + 1] == ' ') {
			dst[i] = FULL_WIDTH_SPACE_LEAD;
			dst[i + 1] = FULL_WIDTH_SPACE_TRAIL;
			i += 2;
		}
		if (i + 1 == n && src[i] == ' ')
			return line_ends ? n : n - 1;	// a last space may pair with the next piece
		start = i < n && src[i] == ' ' ? i + 1 : i;
	}
	return !line_ends && ends_in_lone_lead_byte(src, start, n) ? n - 1 : n;
}
