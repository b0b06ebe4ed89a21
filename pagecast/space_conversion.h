// SPDX-License-Identifier: MIT

#ifndef PAGECAST_SPACE_CONVERSION_H
#define PAGECAST_SPACE_CONVERSION_H

#include <cstddef>

// The two space conversions, each one pass over src[0..n) into dst, which
// must not overlap src and has room for n bytes. Both walk the bytes as
// Shift-JIS characters, so the second byte of a double-byte character is
// never taken for a space, and both keep every byte in its position: a
// full-width space and the two ASCII spaces standing for it take the same
// two bytes.
//
// Each returns how many bytes it converted. That is all n when `line_ends`
// is set; a lone lead byte at the end of the line is then copied as it is.
// Without `line_ends`, src is a piece of a longer line, and a last byte that
// may combine with the next piece's first byte is left unconverted, for the
// caller to put in front of that piece.

// Pass one: every full-width space becomes two ASCII spaces.
std::size_t to_half_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends);

// Pass two: each pair of adjacent ASCII spaces, paired from the left,
// becomes one full-width space; a run of odd length keeps its last space.
std::size_t to_full_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends);

#endif
