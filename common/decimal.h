// SPDX-License-Identifier: MIT
// A number in decimal digits, for the programs' own texts.

#ifndef COMMON_DECIMAL_H
#define COMMON_DECIMAL_H

#include <cstddef>

constexpr std::size_t DECIMAL_DIGITS = 20;	// enough for any std::size_t

// Writes the digits of n to `digits` and returns how many.
inline std::size_t format_decimal(std::size_t n, unsigned char digits[DECIMAL_DIGITS])
{
	unsigned char reversed[DECIMAL_DIGITS];
	std::size_t count = 0;
	do {
		reversed[count++] = static_cast<unsigned char>('0' + n % 10);
		n /= 10;
	} while (n > 0);
	for (std::size_t i = 0; i < count; i++)
		digits[i] = reversed[count - 1 - i];
	return count;
}

#endif
