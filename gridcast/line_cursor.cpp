// SPDX-License-Identifier: MIT

#include "gridcast/line_cursor.h"

void start_line_cursor(LineCursor *cursor, TextReader *in, InputLine *line)
{
	cursor->bytes = line->text;
	cursor->length = line->length;
	cursor->pos = 0;
	cursor->in = in;
	cursor->line = line;
}

void start_cursor_on_bytes(LineCursor *cursor, const unsigned char *bytes, std::size_t n)
{
	cursor->bytes = bytes;
	cursor->length = n;
	cursor->pos = 0;
	cursor->in = nullptr;
	cursor->line = nullptr;
}

// The cursor has reached the end of a piece: the line ends here, or its
// next piece takes the place of this one.
bool next_line_piece(LineCursor *cursor)
{
	if (cursor->line == nullptr || !cursor->line->continues)
		return false;
	read_line_piece(cursor->in, cursor->line, 0);
	cursor->length = cursor->line->length;
	cursor->pos = 0;
	return cursor->length > 0;
}
