// SPDX-License-Identifier: MIT

#ifndef PAGECAST_PAGE_LINES_H
#define PAGECAST_PAGE_LINES_H

#include "common/input_line.h"
#include "common/text_stream.h"
#include "pagecast/options.h"

// Converts the line just read as the mode asks and writes it with its line
// feed. `conversion` is a second buffer of INPUT_LINE_SIZE bytes. A long
// line is read, converted and written piece by piece, and comes out exactly
// as it would from a buffer without a limit.
void write_converted_line(TextReader *in, InputLine *line, unsigned char *conversion,
			  PageMode mode, TextWriter *out);

#endif
