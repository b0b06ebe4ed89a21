// SPDX-License-Identifier: MIT

#include "common/sjis_from_unicode.h"

#include <algorithm>

#include "common/sjis_unicode.h"

namespace {

// A pair of the decoding table, by its code point, then by its rank among
// the pairs of that code point: its pointer, but behind every other for
// the rows that a browser's encoder passes over.
struct Reverse {
	std::uint16_t code_point;
	std::uint16_t rank;
};

constexpr std::size_t NEC_SELECTED_FIRST = (0xED - 0xC1) * 188;	// lead bytes ED and EE
constexpr std::size_t NEC_SELECTED_END = (0xEF - 0xC1) * 188;

Reverse reverse[SJIS_POINTERS];
std::size_t reverse_count = 0;

void make_reverse_table()
{
	for (std::size_t pointer = 0; pointer < SJIS_POINTERS; pointer++) {
		std::uint16_t cp = SJIS_PAIR_CODE_POINTS[pointer];
		if (cp == 0)
			continue;
		bool passed_over = pointer >= NEC_SELECTED_FIRST && pointer < NEC_SELECTED_END;
		reverse[reverse_count++] = {cp, static_cast<std::uint16_t>(pointer + (passed_over ? SJIS_POINTERS : 0))};
	}
	std::sort(reverse, reverse + reverse_count, [](const Reverse &a, const Reverse &b) {
		return a.code_point != b.code_point ? a.code_point < b.code_point : a.rank < b.rank;
	});
}

// The pair at a pointer of the table.
void write_pair(std::size_t pointer, unsigned char to[2])
{
	std::size_t row = pointer / 188;
	std::size_t cell = pointer % 188;
	to[0] = static_cast<unsigned char>(row < 0x1F ? 0x81 + row : 0xC1 + row);
	to[1] = static_cast<unsigned char>(cell < 0x3F ? 0x40 + cell : 0x41 + cell);
}

} // namespace

std::size_t sjis_of_code_point(std::uint32_t code_point, unsigned char to[2])
{
	if (code_point < 0x80) {
		to[0] = static_cast<unsigned char>(code_point);
		return 1;
	}
	if (code_point >= 0xFF61 && code_point <= 0xFF9F) {
		to[0] = static_cast<unsigned char>(code_point - 0xFF61 + 0xA1);
		return 1;
	}
	if (code_point > 0xFFFF)
		return 0;
	if (reverse_count == 0)
		make_reverse_table();
	const Reverse *begin = reverse;
	const Reverse *end = reverse + reverse_count;
	const Reverse *found = std::lower_bound(begin, end, code_point,
						[](const Reverse &r, std::uint32_t cp) { return r.code_point < cp; });
	if (found == end || found->code_point != code_point)
		return 0;
	write_pair(found->rank % SJIS_POINTERS, to);
	return 2;
}
