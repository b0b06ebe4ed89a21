// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_COLUMN_TABLE_H
#define GRIDCAST_COLUMN_TABLE_H

#include <cstdint>

// The table's columns, one for each record of the parameter file.

constexpr int MAX_COLUMNS = 128;
constexpr int MAX_WIDTH = 32767;	// the largest positive 16-bit width

// Held as two parallel arrays in record order: each column's type letter
// (C or c character, N or n numeric, else ignored) and its width, the
// bytes in every cell of the column.
struct ColumnTable {
	unsigned char type_letters[MAX_COLUMNS];
	std::int16_t widths[MAX_COLUMNS];
	int count;
};

#endif
