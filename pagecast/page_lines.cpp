// SPDX-License-Identifier: MIT

#include "pagecast/page_lines.h"

#include "common/sjis.h"
#include "pagecast/space_conversion.h"

// Each piece goes through pass one from the line buffer into the conversion
// buffer and, unless only pass one is wanted, through pass two back into the
// line buffer. A lead byte that pass one leaves at the end of a piece is
// kept for the front of the next piece; pass two writes no more bytes than
// pass one gave it, so that kept byte survives in the line buffer. A space
// that pass two leaves waits until the next piece shows whether it pairs.
// An input line holds no line feed, so its bytes go out as they are.
void write_converted_line(TextReader *in, InputLine *line, unsigned char *conversion,
			  PageMode mode, TextWriter *out)
{
	static const unsigned char full_width_space[2] = {FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL};
	static const unsigned char ascii_space[1] = {' '};
	bool space_waiting = false;

	if (mode == HtmlPage)
		write_tag(out, "<br>");
	for (;;) {
		bool line_ends = !line->continues;
		std::size_t n = to_half_width_spaces(line->text, line->length, conversion, line_ends);
		if (mode == HalfWidthText) {
			write_bytes(out, conversion, n);
		} else {
			std::size_t start = 0;
			if (space_waiting) {
				bool pairs = n > 0 && conversion[0] == ' ';
				write_bytes(out, pairs ? full_width_space : ascii_space, pairs ? 2 : 1);
				start = pairs ? 1 : 0;
			}
			std::size_t done = to_full_width_spaces(conversion + start, n - start, line->text, line_ends);
			write_bytes(out, line->text, done);
			space_waiting = start + done < n;
		}
		if (line_ends)
			break;
		read_line_piece(in, line, line->length - n);
	}
	write_line_end(out);
}
