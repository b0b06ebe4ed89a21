// SPDX-License-Identifier: MIT
// Shift-JIS character structure. A lead byte and the byte after it form one
// double-byte character; every other byte is a character of its own.

#ifndef COMMON_SJIS_H
#define COMMON_SJIS_H

#include <cstdint>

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

// Which bytes of a 64-byte step begin a double-byte character, given the
// lead-byte values among them and whether the step's first byte is the
// second byte of a character begun in the step before.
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

#endif
