// SPDX-License-Identifier: MIT
// The 32-byte steps as the build's base form runs them (cpu_form.h): what
// pagecast's exact passes step by, what gridcast's fast loop checks a field
// of up to STEP bytes with, and what the UTF-8 converter copies ASCII with;
// and counting in their masks.

#ifndef COMMON_BYTE_SEARCH_H
#define COMMON_BYTE_SEARCH_H

#include <cstddef>

#include "common/step_ops.h"

inline unsigned find32(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	return find32<BASE_FORM>(p, low, a, b);
}

inline unsigned copy32_and_find(const unsigned char *p, unsigned char *to, unsigned char low, unsigned char a,
				unsigned char b)
{
	return copy32_and_find<BASE_FORM>(p, to, low, a, b);
}

inline unsigned equal32(const unsigned char *p, unsigned char b)
{
	return equal32<BASE_FORM>(p, b);
}

inline unsigned pairs32(const unsigned char *p, unsigned char x, unsigned char y)
{
	return pairs32<BASE_FORM>(p, x, y);
}

inline unsigned range32(const unsigned char *p, unsigned char lo, unsigned char hi)
{
	return range32<BASE_FORM>(p, lo, hi);
}

inline unsigned leads32(const unsigned char *p)
{
	return leads32<BASE_FORM>(p);
}

inline unsigned escapes32(const unsigned char *p)
{
	return escapes32<BASE_FORM>(p);
}

inline unsigned high32(const unsigned char *p)
{
	return high32<BASE_FORM>(p);
}

// Counting in masks.

// The place of the lowest bit that is set in a mask that is not 0.
inline std::size_t lowest_bit(unsigned mask)
{
	return static_cast<std::size_t>(__builtin_ctz(mask));
}

// How many of the bits from the lowest up are clear, or set: a count of
// bytes from the step's first on, up to STEP.
inline std::size_t low_zeros(unsigned mask)
{
	return mask == 0 ? STEP : lowest_bit(mask);
}

inline std::size_t low_ones(unsigned mask)
{
	return low_zeros(~mask);
}

#endif
