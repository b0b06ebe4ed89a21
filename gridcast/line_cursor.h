#ifndef GRIDCAST_LINE_CURSOR_H
#define GRIDCAST_LINE_CURSOR_H

#include <cstddef>

#include "common/input_line.h"
#include "common/text_stream.h"

// Where the next field scan of a row starts. A long input line arrives in
// pieces; the cursor reads the next piece when it reaches the end of one,
// so the scans see the line as one run of bytes.

constexpr int END_OF_LINE = -1;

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

int next_piece_byte(LineCursor *cursor);

// The byte at the cursor, or END_OF_LINE. Advancing is cursor->pos++.
inline int cursor_byte(LineCursor *cursor)
{
	if (cursor->pos < cursor->length)
		return cursor->bytes[cursor->pos];
	return next_piece_byte(cursor);
}

#endif
