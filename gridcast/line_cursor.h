// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_LINE_CURSOR_H
#define GRIDCAST_LINE_CURSOR_H

#include <cstddef>

#include "common/input_line.h"
#include "common/text_stream.h"

// Where the next field scan of a row starts. A long input line arrives in
// pieces; the cursor reads the next piece when it reaches the end of one,
// so the scans see the line as one run of bytes. A scan reads
// bytes[pos..length) and moves pos; once the line has ended, every later
// scan finds no bytes and yields an empty field.

struct LineCursor {
	const unsigned char *bytes;	// the piece (or whole line) being scanned
	std::size_t length;
	std::size_t pos;
	TextReader *in;			// where further pieces come from, if any
	InputLine *line;
};

// A cursor over an input line, reading its further pieces from `in`.
void start_line_cursor(LineCursor *cursor, TextReader *in, InputLine *line);
// A cursor over a whole line held in bytes[0..n).
void start_cursor_on_bytes(LineCursor *cursor, const unsigned char *bytes, std::size_t n);

bool next_line_piece(LineCursor *cursor);

// Whether the line has bytes left at the cursor. At the end of a piece,
// the line's next piece takes its place.
inline bool cursor_has_bytes(LineCursor *cursor)
{
	return cursor->pos < cursor->length || next_line_piece(cursor);
}

#endif
