// SPDX-License-Identifier: MIT
// Shift-JIS character structure. A lead byte and the byte after it form one
// double-byte character; every other byte is a character of its own.

#ifndef COMMON_SJIS_H
#define COMMON_SJIS_H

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

// Whether the byte just in front of `at` is a lead byte that begins a
// character, so that the byte at `at` is its second byte; a character must
// begin at `start` (start <= at). No walk from the line's start is needed:
// a byte that is not a lead-byte value ends a character, whether it is a
// character of its own or a second byte, so the lead-byte values between
// the last such byte and `at` pair up from there.
inline bool ends_in_open_lead(const unsigned char *start, const unsigned char *at)
{
	if (at == start || !is_sjis_lead_byte(at[-1]))
		return false;	// the usual case, decided at once
	const unsigned char *j = at;
	while (j > start && is_sjis_lead_byte(j[-1]))
		j--;
	return (at - j) % 2 == 1;
}

#endif
