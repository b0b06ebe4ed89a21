#include "gridcast/line_cursor.h"

void start_line_cursor(LineCursor *cursor, TextReader *in, InputLine *line)
{
	cursor->in = in;
	cursor->line = line;
	cursor->pos = 0;
}

// The cursor has reached the end of a piece: the line ends here, or its
// next piece takes the place of this one.
int next_piece_byte(LineCursor *cursor)
{
	if (!cursor->line->continues)
		return END_OF_LINE;
	read_line_piece(cursor->in, cursor->line, 0);
	cursor->pos = 0;
	return cursor->line->length > 0 ? cursor->line->text[0] : END_OF_LINE;
}
