// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_PARAMETER_FILE_H
#define GRIDCAST_PARAMETER_FILE_H

#include <cstddef>
#include <cstdint>

#include "common/text_stream.h"
#include "gridcast/column_table.h"

// A record is at most this many bytes: a line and its line feed, or the
// next 254 bytes of a longer line.
constexpr std::size_t PARAMETER_RECORD_MAX = 254;

enum ParameterStatus {
	PARAMETERS_READ,	// the whole file is in the table
	PARAMETER_RECORD_BAD,	// a width outside 1 to MAX_WIDTH, or a record past the 128th
	PARAMETER_FILE_UNREADABLE,
};

// Reads the whole parameter file into the table. On a bad record it stops
// there and sets *bad_record to its number, counted from 1.
ParameterStatus read_parameter_file(TextReader *file, ColumnTable *table, unsigned *bad_record);

// Any width past MAX_WIDTH reads as this, so that no number of digits can
// wrap around into a good width.
constexpr int WIDTH_PAST_LIMIT = MAX_WIDTH + 1;

// The width from a record's second byte on: blanks and tabs, an optional
// sign, then decimal digits, taken as written; a magnitude past MAX_WIDTH
// reads as WIDTH_PAST_LIMIT. A record is good when this is 1 to MAX_WIDTH.
int parse_width(const unsigned char *bytes, std::size_t n);

#endif
