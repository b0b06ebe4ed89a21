// SPDX-License-Identifier: MIT

#ifndef COMMON_INPUT_LINE_H
#define COMMON_INPUT_LINE_H

#include <cstddef>

#include "common/text_stream.h"

// One input line, without its line feed, in a fixed buffer. A line longer
// than the buffer is handed over in pieces: while `continues` is set, the
// line goes on and read_line_piece gives its next bytes. A NUL byte ends a
// line's text; what follows it up to the line feed is dropped.

constexpr std::size_t INPUT_LINE_SIZE = 4096;
constexpr std::size_t INPUT_LINE_MAX = INPUT_LINE_SIZE - 1;

struct InputLine {
	unsigned char text[INPUT_LINE_SIZE];	// the bytes, then a NUL
	std::size_t length;
	bool continues;
};

// Reads the first piece of the next line. Returns false at the end of the
// input: an empty input, or the end right after a line feed, gives no line.
bool read_input_line(TextReader *in, InputLine *line);

// Replaces the piece with the next one of the same line, keeping its last
// `keep` bytes in front of the new ones. Only for a line that continues.
void read_line_piece(TextReader *in, InputLine *line, std::size_t keep);

// Drops whatever is left of the current line, so the next read starts the
// next line.
void skip_rest_of_line(TextReader *in, InputLine *line);

#endif
