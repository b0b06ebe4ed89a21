// SPDX-License-Identifier: MIT
// The marks of a reader's block, made in one pass before its lines are
// taken: where the structural bytes stand, and which bytes begin a
// double-byte character. The structural bytes are the comma, the double
// quote and every byte up to CR (NUL, LF and CR among them); the stop byte
// behind the block's data is one too, so a search for the next one always
// ends.
//
// A character begins at every byte that is not a lead-byte value, and a
// run of lead-byte values pairs up from its start: a byte is a second byte
// when an odd run of lead-byte values ends right before it. So the marks
// need no walk from a line's start, and a line's start, behind a line
// feed, is always a character's. In valid Shift-JIS no second byte is a
// structural byte; a block where one is says so, and its lines are left to
// the byte-by-byte machine.

#ifndef GRIDCAST_BLOCK_MARKS_H
#define GRIDCAST_BLOCK_MARKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/character_model.h"
#include "common/cpu_form.h"
#include "common/text_stream.h"

constexpr std::size_t MARK_WORDS = TEXT_BLOCK_SIZE / 64 + 2;
// The list of structural bytes has room for a mark at every byte, for the
// 16 places that listing a word writes whatever it holds, and for the
// copies of the stop byte behind its own.
constexpr std::size_t STOP_COPIES = 8;
constexpr std::size_t STRUCTURAL_LIST_SIZE = 64 * MARK_WORDS + 16 + STOP_COPIES;

// Bit j of word i marks the block's byte 64 i + j.
struct BlockMarks {
	std::uint64_t structural[MARK_WORDS];
	std::uint64_t begins[MARK_WORDS];	// lead bytes that begin a double-byte character
	std::uint64_t escapes[MARK_WORDS];	// <, > and &, where a page escapes them
	std::size_t end;			// where the stop byte stands
	bool second_structural;			// some structural byte is a second byte
	bool any_high;				// some byte is 0x80 or more: the block is not all ASCII
	std::uint32_t structural_list[STRUCTURAL_LIST_SIZE];	// where each structural byte stands, in order
	std::size_t listed;			// of them, the stop byte's included
};

// Marks the bytes of the block from `from` (a character's start) up to
// and with the stop byte at `end`; the bytes in front of `from` count as
// unmarked. The escapes are marked only when `escapes` asks for them, and
// the lead bytes only where the block is Shift-JIS (`sjis`): in UTF-8 no
// structural byte, ASCII all of them, is inside a character. One entry
// point for each form (common/cpu_form.h) that the build has; the marks
// are the same in every form.
template <CpuForm form>
void mark_block(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, bool sjis,
		BlockMarks *marks);

// Lists where the marked structural bytes from `from` on stand, in order,
// up to the stop byte, and behind it STOP_COPIES copies of it: so the fast
// loop takes them one after another with no test for a word's end, and a
// few takes past the stop byte still meet it. One entry point for each
// form, as mark_block has.
template <CpuForm form> void list_structurals(BlockMarks *marks, std::size_t from);

inline bool marked(const std::uint64_t *words, std::size_t at)
{
	return (words[at >> 6] >> (at & 63) & 1) != 0;
}

// Whether any byte of [from, to] is marked.
inline bool any_marked(const std::uint64_t *words, std::size_t from, std::size_t to)
{
	std::size_t first = from >> 6, last = to >> 6;
	std::uint64_t head = ~std::uint64_t{0} << (from & 63);
	std::uint64_t tail = ~std::uint64_t{0} >> (63 - (to & 63));
	if (first == last)
		return (words[first] & head & tail) != 0;
	std::uint64_t any = (words[first] & head) | (words[last] & tail);
	for (std::size_t i = first + 1; i < last; i++)
		any |= words[i];
	return any != 0;
}

// The marks of the 64 bytes from `at` on, bit i for byte at + i.
inline std::uint64_t marks_of_step(const std::uint64_t *words, std::size_t at)
{
	std::uint64_t low = words[at >> 6] >> (at & 63);
	std::uint64_t high = words[(at >> 6) + 1] << 1 << (63 - (at & 63));
	return low | high;
}

// The structural bytes from a place on, one after another, from the list.
struct StructuralCursor {
	const std::uint32_t *next;
};

inline StructuralCursor structurals_from(const BlockMarks *marks, std::size_t at)
{
	const std::uint32_t *list = marks->structural_list;
	return {std::lower_bound(list, list + marks->listed, static_cast<std::uint32_t>(at))};
}

// Takes the next structural byte and returns where it stands.
inline std::size_t take_structural(StructuralCursor *cursor)
{
	return *cursor->next++;
}

#endif
