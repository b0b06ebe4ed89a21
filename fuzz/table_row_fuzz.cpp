// SPDX-License-Identifier: MIT
// One table row from an arbitrary column table and line. The line goes
// through the real reader, so a long one arrives in pieces; the row must be
// the same as the one made from the whole line at once, and every cell must
// have exactly its column's width; a line of valid Shift-JIS gives a row of
// valid Shift-JIS.
//
// Input: a column count byte (its top bit: make the line valid Shift-JIS
// first), three bytes for each column (type letter and
// a width), a repeat count byte, then the bytes of the line, repeated.

#include <cstring>

#include "fuzz_support.h"
#include "gridcast/table_row.h"

namespace {

TextReader in;
TextWriter out;
InputLine line;
CellBuffers buffers;
ColumnTable table;

std::string row_from(LineCursor *cursor, int fd)
{
	set_contents(fd, "");
	open_text_writer(&out, fd);
	bool second_colour = false;
	write_table_row(&out, cursor, &table, &second_colour, &buffers);
	flush_text_writer(&out);
	FUZZ_CHECK(!out.failed && second_colour);
	return contents(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int input_fd = memory_file("line");
	static int output_fd = memory_file("row");
	std::size_t at = 0;
	if (size < 2)
		return 0;

	bool valid_only = (data[at] & 0x80) != 0;
	table.count = data[at++] % 17;
	std::size_t expected_length = std::strlen("<tr bgcolor=\"#CCFFFF\"></tr>\r\n");
	for (int i = 0; i < table.count; i++) {
		unsigned char letter = at < size ? data[at++] : 'C';
		unsigned high = at < size ? data[at++] : 0;
		unsigned low = at < size ? data[at++] : 5;
		int width = (high & 0x80) ? 1 + static_cast<int>(((high & 0x7F) << 8 | low) % MAX_WIDTH)
					  : 1 + static_cast<int>(low % 64);
		table.type_letters[i] = letter;
		table.widths[i] = static_cast<std::int16_t>(width);
		if (letter == 'C' || letter == 'c')
			expected_length += std::strlen("<td nowrap></td>") + static_cast<std::size_t>(width);
		else if (letter == 'N' || letter == 'n')
			expected_length += std::strlen("<td nowrap align=\"right\"></td>") +
					   static_cast<std::size_t>(width);
	}
	int repeats = at < size ? 1 + data[at++] : 1;
	std::string text = repeated(data + at, size - at, repeats);
	for (char &c : text) {
		if (c == '\n' || c == '\r' || c == '\x1a')
			c = 'x';	// keep to one line
	}
	if (valid_only)
		make_valid_sjis(text);

	set_contents(input_fd, text + "\n");
	open_text_reader(&in, input_fd);
	FUZZ_CHECK(read_input_line(&in, &line));
	LineCursor cursor;
	start_line_cursor(&cursor, &in, &line);
	std::string in_pieces = row_from(&cursor, output_fd);

	std::string whole_text = text.substr(0, text.find('\0'));
	start_cursor_on_bytes(&cursor, bytes(whole_text), whole_text.size());
	std::string whole = row_from(&cursor, output_fd);

	FUZZ_CHECK(in_pieces == whole);
	FUZZ_CHECK(whole.size() == expected_length);
	// No cut and no grouping breaks a character.
	if (is_valid_sjis(whole_text))
		FUZZ_CHECK(is_valid_sjis(whole));
	return 0;
}
