// SPDX-License-Identifier: MIT
// The converter's table of entries, made once before the first
// conversion; the pairs' entries one by one, in the portable form.

#include "common/sjis_utf8_entries.h"

namespace sjis_utf8 {

unsigned char utf8_of[256 * 256][4];

void set_entry(unsigned first, unsigned second, std::uint32_t c, unsigned taken)
{
	unsigned char *entry = utf8_of[index_of(first, second)];
	std::size_t n = put_utf8(c, entry);
	unsigned marks = 0;
	if (n == 3 && taken == 2)
		marks = THREE_BYTE_PAIR;
	if (first >= 0xA1 && first <= 0xDF)
		marks = KATAKANA;
	entry[COUNTS] = static_cast<unsigned char>(n | taken << TAKEN_SHIFT | marks);
}

namespace {

// The same for a pair of three UTF-8 bytes, as most are, without tests.
void set_three_byte_pair(unsigned first, unsigned second, std::uint32_t c)
{
	unsigned char *entry = utf8_of[index_of(first, second)];
	put_utf8_three(c, entry);
	entry[COUNTS] = static_cast<unsigned char>(3 | 2 << TAKEN_SHIFT | THREE_BYTE_PAIR);
}

// The entries of the pairs of first and the second bytes from `from` to in
// front of `to`, whose code points are at row.
void set_pairs(unsigned first, unsigned from, unsigned to, const std::uint16_t *row)
{
	for (unsigned second = from; second < to; second++) {
		std::uint16_t c = row[second - from];
		if (c >= 0x800)
			set_three_byte_pair(first, second, c);
		else if (c != 0)
			set_entry(first, second, c, 2);
	}
}

} // namespace

// What the pairs' forms all need first.
void prepare_entries_but_pairs()
{
	// What the bytes from 0x80 on begin before a second byte that makes no
	// pair with them differs only in whether that byte is ASCII: the entries
	// of the second bytes 0 and 0x80 are made byte by byte and copied to
	// those of every other second byte, a second byte's entries lying side
	// by side, and only the pairs are then worked out one by one.
	for (unsigned first = 0x80; first < 256; first++) {
		unsigned char lead = static_cast<unsigned char>(first);
		bool alone = !is_sjis_lead_byte(lead);
		set_entry(first, 0, alone ? single_byte(lead) : REPLACEMENT_CHARACTER, 1);
		set_entry(first, 0x80, alone ? single_byte(lead) : REPLACEMENT_CHARACTER, alone ? 1 : 2);
	}
	for (unsigned second = 1; second < 256; second++) {
		if (second != 0x80)
			std::memcpy(utf8_of[index_of(0x80, second)], utf8_of[index_of(0x80, second < 0x80 ? 0 : 0x80)],
				    0x80 * 4);
	}
}

} // namespace sjis_utf8

void prepare_sjis_to_utf8_portable()
{
	using namespace sjis_utf8;
	prepare_entries_but_pairs();
	for (unsigned first = 0x80; first < 256; first++) {
		unsigned char lead = static_cast<unsigned char>(first);
		if (!is_sjis_lead_byte(lead))
			continue;
		// The lead byte's row of the table: its second bytes in order, 7F
		// being none.
		const std::uint16_t *row = SJIS_PAIR_CODE_POINTS + sjis_pointer(lead, 0x40);
		set_pairs(first, 0x40, 0x7F, row);
		set_pairs(first, 0x80, 0xFD, row + 0x7F - 0x40);
	}
}
