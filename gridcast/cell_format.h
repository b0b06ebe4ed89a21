// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_CELL_FORMAT_H
#define GRIDCAST_CELL_FORMAT_H

#include <cstddef>

#include "gridcast/column_table.h"
#include "gridcast/line_cursor.h"

// Turning one field of a line into a cell of exactly its column's width.
// Every buffer holds MAX_WIDTH bytes, the widest cell a column can ask for;
// a longer field keeps its first MAX_WIDTH bytes, which are all any cell
// can show, while its full length is still counted where the fit needs it.

struct FieldText {
	unsigned char bytes[MAX_WIDTH + 1];
	std::size_t length;		// bytes kept, at most MAX_WIDTH
};

struct NumericField {
	unsigned char sign;		// ' ' or '-'
	unsigned char text[MAX_WIDTH + 1];
	std::size_t length;		// length of the whole text; its first MAX_WIDTH bytes are kept
	std::size_t integer_count;	// characters in front of the first point, minus signs excepted
	bool has_exponent;
};

struct NumberText {
	unsigned char bytes[MAX_WIDTH + 1];
	std::size_t length;		// sign position included; the bytes are set only up to MAX_WIDTH
};

void scan_character_field(LineCursor *cursor, FieldText *field);
// The fits write the cell text, exactly `width` bytes, to cell[0..width).
void fit_character_cell(const FieldText *field, int width, unsigned char *cell);

void scan_numeric_field(LineCursor *cursor, NumericField *field);
void group_thousands(const NumericField *field, NumberText *number);
void fit_numeric_cell(const NumberText *number, int width, unsigned char *cell);

#endif
