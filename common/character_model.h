// SPDX-License-Identifier: MIT
// What a character is, for every engine of both programs: where one
// begins, how many bytes it takes, how many columns it fills, and which
// characters are space units; in scalar forms for the byte-by-byte
// machines and in mask forms for the wide steps.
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

#ifndef COMMON_CHARACTER_MODEL_H
#define COMMON_CHARACTER_MODEL_H

#include <cstddef>
#include <cstdint>

#include "common/step_ops.h"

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

#endif
