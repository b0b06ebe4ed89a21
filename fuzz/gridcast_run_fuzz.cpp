// SPDX-License-Identifier: MIT
// A whole gridcast run through the real streams, at block sizes the input
// chooses: its page must be exactly what the whole-line reference rules
// make of the input, every row must have the length its columns give, and
// input of valid Shift-JIS must give a page of valid Shift-JIS.
//
// Input: a byte choosing the read size and one the write capacity, a
// column count byte, two bytes for each column (type letter and width),
// a repeat count byte, then bytes that repeated so often make standard
// input. The top bit of the count byte makes the input valid Shift-JIS;
// the next one reads the bytes as pieces of records instead, fields the
// fast loop takes and now and then a raw byte, so that simple lines and
// lines left to the machine alternate and meet at every seam.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gridcast/run.h"
#include "reference_rows.h"

namespace {

// Each byte a piece: a field, a comma, a line end, or the next byte raw.
std::string record_pieces(const std::uint8_t *data, std::size_t n)
{
	static const char *const fields[] = {
	    "abc", "x", "12345", "-12.5", "1234567", "\x82\xA0\x82\xA2", "\x93\xFA\x96\x7B", "\"a,b\"",
	    "\"q\"\"x\"", "0.001", "", "\xB1\xB2", ("12\x8C\x8E" "20\x93\xFA"), "-", "99999999999", "<&>",
	};
	std::string input;
	for (std::size_t i = 0; i < n; i++) {
		unsigned piece = data[i] % 20;
		if (piece < 16)
			input += fields[piece];
		else if (piece == 16)
			input += ',';
		else if (piece == 17)
			input += "\r\n";
		else if (piece == 18)
			input += '\n';
		else if (i + 1 < n)
			input += static_cast<char>(data[++i]);
	}
	return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int parameter_fd = memory_file("parameters");
	static int in_fd = memory_file("stdin");
	static int out_fd = memory_file("stdout");
	static int err_fd = memory_file("stderr");
	static std::string parameter_path = "/proc/self/fd/" + std::to_string(parameter_fd);
	if (size < 4)
		return 0;
	std::size_t read_size = block_size(data[0]);
	std::size_t write_capacity = block_size(data[1]);
	std::size_t at = 2;
	int count = data[at++] % 10;
	std::string parameters;
	std::vector<ReferenceColumn> columns;
	std::size_t row_length = std::string("<tr bgcolor=\"#CCFFFF\"></tr>").size();
	for (int i = 0; i < count; i++) {
		unsigned letter = at < size ? data[at++] : 0;
		unsigned w = at < size ? data[at++] : 5;
		// Mostly narrow; now and then wider than a block, up to the limit.
		std::size_t width = w == 0xFF ? 32767 : w >= 0xF8 ? 1 + (w - 0xF8) * 4000 : 1 + w % 24;
		char kind = "CNcnX?"[letter % 6];
		parameters += kind + std::to_string(width) + "\n";
		if (kind == 'C' || kind == 'c' || kind == 'N' || kind == 'n') {
			char upper = kind == 'c' ? 'C' : kind == 'n' ? 'N' : kind;
			columns.push_back({upper, width});
			row_length += width + (upper == 'C' ? 16 : 30);
		}
	}
	bool valid_only = at < size && (data[at] & 0x80) != 0;
	bool pieces = at < size && (data[at] & 0x40) != 0;
	int repeats = at < size ? 1 + (data[at++] & 0x3F) * (pieces ? 16 : 2) : 1;
	if (row_length > 4096)
		repeats = 1;	// wide rows and many lines make a slow run, not a better one
	std::string input;
	if (pieces) {
		std::string unit = record_pieces(data + at, size - at);
		for (int i = 0; i < repeats; i++)
			input += unit;
	} else {
		input = repeated(data + at, size - at, repeats);
	}
	if (valid_only)
		make_valid_sjis(input);

	set_contents(parameter_fd, parameters);
	set_contents(in_fd, input);
	set_contents(out_fd, "");
	set_contents(err_fd, "");
	char program[] = "gridcast";
	char *argv[] = {program, &parameter_path[0], nullptr};
	RunStreams streams = {in_fd, out_fd, err_fd, read_size, write_capacity};
	FUZZ_CHECK(run_gridcast(2, argv, &streams) == 0);
	FUZZ_CHECK(contents(err_fd).empty());

	std::string rows;
	bool second_colour = false;
	for (const std::string &line : text_stream_lines(input)) {
		std::string row = reference_row(columns, line, second_colour);
		FUZZ_CHECK(row.size() == row_length);
		rows += row + "\n";
		second_colour = !second_colour;
	}
	std::string page = with_crlf("<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n" + rows +
				     "</table>\n</BODY></HTML>\n");
	std::string out = contents(out_fd);
	FUZZ_CHECK(out == page);
	if (is_valid_sjis(text_stream_bytes(input)))
		FUZZ_CHECK(is_valid_sjis(out));
	return 0;
}
