#ifndef GRIDCAST_LINE_CURSOR_H
#define GRIDCAST_LINE_CURSOR_H

#include <cstddef>

#include "common/input_line.h"
#include "common/text_stream.h"

// Where the next field scan of a row starts. A long line arrives in pieces;
// the cursor reads the next piece when it reaches the end of one, so the
// scans see the line as one run of bytes.

constexpr int END_OF_LINE = -1;

struct LineCursor {
	TextReader *in;		// source of further pieces; unused for a whole line
	InputLine *line;
	std::size_t pos;
};

void start_line_cursor(LineCursor *cursor, TextReader *in, InputLine *line);
int next_piece_byte(LineCursor *cursor);

// The byte at the cursor, or END_OF_LINE. Advancing is cursor->pos++.
inline int cursor_byte(LineCursor *cursor)
{
	if (cursor->pos < cursor->line->length)
		return cursor->line->text[cursor->pos];
	return next_piece_byte(cursor);
}

#endif
