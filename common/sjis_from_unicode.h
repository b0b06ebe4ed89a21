// SPDX-License-Identifier: MIT
// The way back from a code point to Shift-JIS, for the few characters of
// the programs' own texts (a page's title), such that a browser that
// decodes the bytes as a Shift_JIS page (sjis_unicode.h) shows that very
// code point: ASCII as itself, the half-width katakana as their byte, and
// any other character as the pair that the decoding table maps to it.
// Where several pairs decode to one code point, the pair is the one a
// browser's encoder picks: the lowest in table order, but that the NEC
// selection of IBM's extensions (lead bytes ED and EE) gives way to IBM's
// own rows (FA to FC).

#ifndef COMMON_SJIS_FROM_UNICODE_H
#define COMMON_SJIS_FROM_UNICODE_H

#include <cstddef>
#include <cstdint>

// Writes the Shift-JIS bytes of the code point to `to` and returns how
// many there are, 1 or 2; 0 where no bytes decode to it. The table it
// searches is made from the decoding table on the first call.
std::size_t sjis_of_code_point(std::uint32_t code_point, unsigned char to[2]);

#endif
