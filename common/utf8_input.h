// SPDX-License-Identifier: MIT
// UTF-8 input as it is read: bytes of a text stream's block, carriage
// returns still in them. Where a block is valid UTF-8 the programs take it
// as it stands, so finding how far it is valid runs over every byte and
// is made fast; the rest is repaired as a browser decodes a UTF-8 page,
// one U+FFFD for each maximal subpart of an ill-formed sequence; and the
// first bytes of an input tell whether it is UTF-8 at all or Shift-JIS.
//
// Valid means well-formed: the shortest form of a code point up to
// U+10FFFF that is no surrogate. The text streams drop every carriage
// return wherever it stands, so one inside a multi-byte sequence does not
// break it for the repair and the detection; the validation, which only
// finds the stretch to take as it is, stops in front of it.

#ifndef COMMON_UTF8_INPUT_H
#define COMMON_UTF8_INPUT_H

#include <cstddef>

#include "common/cpu_form.h"

// Bytes past the end of what it checks that the validation may read (and
// never use): the text streams' blocks have that much behind their data.
constexpr std::size_t UTF8_READ_SLACK = 64;

// The length of the longest prefix of [p, p + n) made of whole, valid
// UTF-8 sequences: it ends in front of the first ill-formed sequence, or
// in front of a sequence that the end cuts. Reads up to UTF8_READ_SLACK
// bytes past p + n. The portable form skips ASCII 16 bytes at a time,
// takes runs of three-byte sequences three bytes a step with a few masks,
// and any other sequence by a table entry of its first byte: some 0.6
// instructions a byte on ASCII text, 4 to 4.7 on Japanese.
std::size_t valid_utf8_prefix_portable(const unsigned char *p, std::size_t n);
inline std::size_t valid_utf8_prefix(const unsigned char *p, std::size_t n)
{
	return valid_utf8_prefix_portable(p, n);
}

// On x86-64 the same with AVX2, which checks 64 bytes a step against the
// bytes in front of each (utf8_validate_avx2.cpp): some 0.15 instructions
// a byte on ASCII, 0.83 on Japanese. The caller chooses it where the
// processor has AVX2.
#ifdef SJISCAST_HAVE_AVX2
[[gnu::target("avx2")]] std::size_t valid_utf8_prefix_avx2(const unsigned char *p, std::size_t n);
#endif

// The most bytes that one step of the repair writes: a sequence of four.
constexpr std::size_t UTF8_REPAIR_STEP = 4;

// Decodes from `from` (n bytes) into `to` (room bytes), every valid
// sequence copied, each maximal subpart of an ill-formed one as U+FFFD.
// Stops when the input is taken, or when fewer than 4 bytes of room are
// left, or in front of a sequence that the input's end cuts unless
// `ends_input` (then that cut sequence is one U+FFFD). Returns bytes
// written; *taken gets bytes of input consumed; *replaced is increased
// by the number of U+FFFD made.
//
// A carriage return inside a multi-byte sequence is dropped and the
// sequence goes on; one anywhere else is copied. So the output is valid
// UTF-8 with no carriage return inside a sequence, and it stops only
// between sequences: the rest of the input, from *taken on, gives the same
// bytes behind it as one call over the whole would. Reads nothing past
// from + n.
std::size_t repair_utf8(const unsigned char *from, std::size_t n, bool ends_input, unsigned char *to,
			std::size_t room, std::size_t *taken, std::size_t *replaced);

// Whether the first bytes of an input are UTF-8: valid UTF-8 (a sequence
// cut by the end counts as valid when `cut`, that is when more input
// follows these bytes) holding at least one whole sequence of three or
// four bytes, as every kana and kanji is. Else the input is Shift-JIS.
// Carriage returns inside sequences are dropped as the repair drops them.
// Reads nothing past p + n.
bool looks_like_utf8(const unsigned char *p, std::size_t n, bool cut);

#endif
