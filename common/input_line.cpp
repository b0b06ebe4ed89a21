// SPDX-License-Identifier: MIT

#include "common/input_line.h"

#include <cstring>

namespace {

// Drops the bytes up to and including the next line feed.
void skip_past_line_feed(TextReader *in)
{
	while (in->pos < in->end || refill_text_reader(in)) {
		const unsigned char *p = in->block + in->pos;
		const void *lf = std::memchr(p, '\n', in->end - in->pos);
		if (lf != nullptr) {
			in->pos += static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
			if (in->nul < in->pos)
				find_next_nul(in);
			return;
		}
		in->pos = in->end;
	}
}

// Appends the line's next bytes behind line->length until the line ends or
// the buffer is full, and sets line->continues when it is full and the line
// still has bytes to come.
void fill_line(TextReader *in, InputLine *line)
{
	std::size_t room = INPUT_LINE_MAX - line->length;
	line->continues = false;
	while (in->pos < in->end || refill_text_reader(in)) {
		const unsigned char *p = in->block + in->pos;
		if (room == 0) {
			if (*p == '\n')
				in->pos++;
			else if (*p == '\0')
				skip_past_line_feed(in);
			else
				line->continues = true;
			break;
		}
		std::size_t avail = in->end - in->pos;
		std::size_t take = avail < room ? avail : room;
		const unsigned char *lf = static_cast<const unsigned char *>(std::memchr(p, '\n', take));
		std::size_t n = lf ? static_cast<std::size_t>(lf - p) : take;
		bool nul = in->nul < in->pos + n;
		std::size_t kept = nul ? in->nul - in->pos : n;
		std::memcpy(line->text + line->length, p, kept);
		line->length += kept;
		room -= kept;
		if (nul) {
			in->pos += kept;
			skip_past_line_feed(in);
			break;
		}
		in->pos += n;
		if (lf != nullptr) {
			in->pos++;
			break;
		}
	}
	line->text[line->length] = '\0';
}

} // namespace

bool read_input_line(TextReader *in, InputLine *line)
{
	line->length = 0;
	line->continues = false;
	line->text[0] = '\0';
	if (in->pos == in->end && !refill_text_reader(in))
		return false;
	fill_line(in, line);
	return true;
}

void read_line_piece(TextReader *in, InputLine *line, std::size_t keep)
{
	std::memmove(line->text, line->text + line->length - keep, keep);
	line->length = keep;
	fill_line(in, line);
}

void skip_rest_of_line(TextReader *in, InputLine *line)
{
	if (line->continues)
		skip_past_line_feed(in);
	line->continues = false;
}
