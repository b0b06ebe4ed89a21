// SPDX-License-Identifier: MIT

#ifndef COMMON_SJIS_H
#define COMMON_SJIS_H

// Shift-JIS character structure. A lead byte and the byte after it form one
// double-byte character; every other byte is a character of its own.

constexpr unsigned char FULL_WIDTH_SPACE_LEAD = 0x81;
constexpr unsigned char FULL_WIDTH_SPACE_TRAIL = 0x40;

constexpr bool is_sjis_lead_byte(unsigned char b)
{
	return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

#endif
