// SPDX-License-Identifier: MIT
// A whole gridcast run through the real streams, at block sizes the input
// chooses: its page must be exactly what the whole-line reference rules
// make of the input, every row must have the length its columns give, and
// input of valid Shift-JIS must give a page of valid Shift-JIS.
//
// Input: a byte choosing the read size and one the write capacity, a
// byte of the column count and the options (-q, -t, -w, -u and a run of
// --measure on the same input: bits of the byte divided by ten), two bytes for each column (type letter and width),
// a repeat count byte, then bytes that repeated so often make standard
// input. The top bit of the count byte makes the input valid Shift-JIS;
// the next one reads the bytes as pieces of records instead, fields the
// fast loop takes and now and then a raw byte, so that simple lines and
// lines left to the machine alternate and meet at every seam.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gridcast/column_table.h"
#include "gridcast/run.h"
#include "reference/measure.h"
#include "reference/page_cells.h"
#include "reference/table_rows.h"
#include "reference/utf8.h"

namespace {

// Each byte a piece: a field, a comma, a line end, or the next byte raw.
std::string record_pieces(const std::uint8_t *data, std::size_t n)
{
	static const char *const fields[] = {
	    "abc", "x", "12345", "-12.5", "1234567", "\x82\xA0\x82\xA2", "\x93\xFA\x96\x7B", "\"a,b\"",
	    "\"q\"\"x\"", "0.001", "", "\xB1\xB2", ("12\x8C\x8E" "20\x93\xFA"), "-", "99999999999", "<&>",
	    "\"1,234\"", "\"a\nb\"", "\"\x82\"\"", "\"-1,2\"3",
	    "300\x89\x7e", "\x81\x8f" "300", "(1234)", "\"1,234\x89\x7e\"", "\"\"\"\"", "\"12\"\"3\"", "a<b", "\"&\"",
	    "--5", "1e5", "\"1234\"", "1.", ".5",
	};
	constexpr unsigned FIELDS = sizeof fields / sizeof fields[0];
	std::string input;
	for (std::size_t i = 0; i < n; i++) {
		unsigned piece = data[i] % (FIELDS + 4);
		if (piece < FIELDS)
			input += fields[piece];
		else if (piece == FIELDS)
			input += ',';
		else if (piece == FIELDS + 1)
			input += "\r\n";
		else if (piece == FIELDS + 2)
			input += '\n';
		else if (i + 1 < n)
			input += static_cast<char>(data[++i]);
	}
	return input;
}

// The fields of a line split as --measure splits them without -q: as a
// character column does, double quotes grouping commas.
std::vector<ReferenceField> toggled_fields(const std::string &line)
{
	std::vector<ReferenceField> fields;
	for (std::size_t at = 0; at < line.size();)
		fields.push_back(toggled_field(line, at));
	return fields;
}

// The fields of every record of the text as --measure reads them.
std::vector<std::vector<ReferenceField>> measured_records(const std::string &text, ReferenceOptions options)
{
	std::vector<std::vector<ReferenceField>> records;
	for (std::size_t at = 0; at < text.size();)
		records.push_back(options.spreadsheet ? spreadsheet_record(text, at) : toggled_fields(next_line_text(text, at)));
	return records;
}

std::string joined(const ReferenceField &f)
{
	std::string bytes;
	for (const std::string &u : f.units)
		bytes += u;
	return bytes;
}

// --measure on the same input: the file the model writes, a column for
// each field; then the conversion in the same dialect with that file,
// whose page, read back by the measured widths, shows every field whole:
// the heading's and a text cell's from its start, a figure right-aligned
// with its characters in order and commas only in thousands of digits.
void check_measure(const std::string &input, ReferenceOptions options, RunStreams streams, int parameter_fd,
		   const std::string &parameter_path)
{
	set_contents(streams.in_fd, input);
	set_contents(streams.out_fd, "");
	set_contents(streams.err_fd, "");
	// The input is read as Shift-JIS, whatever its first bytes look like.
	std::vector<std::string> args = {"gridcast", "--from=shift_jis"};
	if (options.spreadsheet)
		args.push_back("-q");
	if (options.heading)
		args.push_back("-t");
	std::vector<std::string> measure_args = args;
	measure_args.push_back("--measure");
	FUZZ_CHECK(run_with(run_gridcast, measure_args, &streams) == 0);
	std::vector<ReferenceColumn> measured;
	std::string file = contents(streams.out_fd);
	FUZZ_CHECK(file == with_crlf(reference_measure(text_stream_bytes(input), options)));
	std::size_t row_length = 0;
	for (std::size_t at = 0, lf; (lf = file.find('\n', at)) != std::string::npos; at = lf + 1) {
		FUZZ_CHECK(file[at] == 'C' || file[at] == 'N');
		measured.push_back({file[at], std::stoul(file.substr(at + 1, lf - at))});
		row_length += measured.back().width + 30;
	}
	std::string text = text_stream_bytes(input);
	std::vector<std::vector<ReferenceField>> records = measured_records(text, options);
	if (measured.empty() || row_length * records.size() > (8u << 20))
		return;	// no table, or a page too big for a quick run

	ReferenceOptions plain = {options.spreadsheet, options.heading, false};
	set_contents(parameter_fd, file);
	set_contents(streams.in_fd, input);
	set_contents(streams.out_fd, "");
	args.push_back(parameter_path);
	FUZZ_CHECK(run_with(run_gridcast, args, &streams) == 0);
	std::string page = contents(streams.out_fd);
	FUZZ_CHECK(after_table_opening(page, plain) == reference_table_body(measured, input, plain));
	std::vector<std::vector<std::string>> cells = page_cells(page, measured);
	FUZZ_CHECK(cells.size() == records.size());
	for (std::size_t r = 0; r < records.size(); r++) {
		bool heading = options.heading && r == 0;
		FUZZ_CHECK(records[r].size() <= measured.size() || measured.size() == MAX_COLUMNS);
		for (std::size_t c = 0; c < measured.size(); c++) {
			std::string field = c < records[r].size() ? joined(records[r][c]) : "";
			if (measured[c].kind == 'N' && !heading)
				FUZZ_CHECK(figure_shown_whole(field, cells[r][c]));
			else
				FUZZ_CHECK(text_shown_whole(field, cells[r][c]));
		}
	}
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
	int count = data[at] % 10;
	ReferenceOptions options = {(data[at] / 10 & 1) != 0, (data[at] / 10 & 2) != 0, (data[at] / 10 & 4) != 0};
	bool utf8 = (data[at] / 10 & 8) != 0;	// -u
	bool measure = (data[at] / 10 & 16) != 0;	// --measure on the same input too
	at++;
	std::string parameters;
	std::vector<ReferenceColumn> columns;
	for (int i = 0; i < count; i++) {
		unsigned letter = at < size ? data[at++] : 0;
		unsigned w = at < size ? data[at++] : 5;
		// Mostly narrow; now and then wider than a block, up to the limit.
		std::size_t width = w == 0xFF ? 32767 : w >= 0xF8 ? 1 + (w - 0xF8) * 4000 : 1 + w % 24;
		char kind = "CNcnX?"[letter % 6];
		parameters += kind + std::to_string(width) + "\n";
		if (kind == 'C' || kind == 'c' || kind == 'N' || kind == 'n')
			columns.push_back({kind == 'c' ? 'C' : kind == 'n' ? 'N' : kind, width});
		else if (options.spreadsheet)
			columns.push_back({'X', width});	// hidden: takes its field, shows nothing
	}
	std::size_t row_length = 0;
	for (const ReferenceColumn &c : columns)
		row_length += c.kind == 'X' ? 0 : c.width;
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
	// The page the run makes is about a row a line feed, each row its
	// cells and their tags (more with -w, whose escapes grow). Past
	// PAGE_CAP bytes of it, only the lines that fit are run: a bigger page
	// makes a slow run and the target's own strings big, not a better run.
	constexpr std::size_t PAGE_CAP = 8u << 20;
	std::size_t row_bytes = 64 + row_length * (options.web ? 5 : 1) + 40 * columns.size();
	std::size_t lines_fitting = PAGE_CAP / row_bytes;
	for (std::size_t at_line = 0, lines = 0; at_line < input.size(); at_line++) {
		if (input[at_line] == '\n' && ++lines == lines_fitting) {
			input.resize(at_line + 1);
			break;
		}
	}

	set_contents(parameter_fd, parameters);
	set_contents(in_fd, input);
	set_contents(out_fd, "");
	set_contents(err_fd, "");
	// The input is read as Shift-JIS, whatever its first bytes look like.
	std::vector<std::string> args = {"gridcast", "--from=shift_jis"};
	if (options.spreadsheet)
		args.push_back("-q");
	if (options.heading)
		args.push_back("-t");
	if (options.web)
		args.push_back("-w");
	if (utf8)
		args.push_back("-u");
	args.push_back(parameter_path);
	RunStreams streams = {in_fd, out_fd, err_fd, read_size, write_capacity, false};
	int status = run_with(run_gridcast, args, &streams);
	FUZZ_CHECK(status == 0);
	FUZZ_CHECK(contents(err_fd).empty());

	// The page's opening is the cases' to check byte for byte; here it must
	// end in the table's start, and a page for today's browsers must name
	// its character set first.
	std::string out = contents(out_fd);
	FUZZ_CHECK(out.find(table_opening(options)) != std::string::npos);
	if (options.web)
		FUZZ_CHECK(out.rfind("<!DOCTYPE html>\r\n", 0) == 0 &&
			   out.find(utf8 ? "<meta charset=\"utf-8\">" : "<meta charset=\"Shift_JIS\">") < 1024);
	std::string body = reference_table_body(columns, input, options);
	FUZZ_CHECK(after_table_opening(out, options) == (utf8 ? reference_utf8(body) : body));
	if (holds_as_cp932(input)) {
		// The same records in UTF-8: the page in UTF-8, as it came.
		set_contents(in_fd, reference_utf8(input));
		set_contents(out_fd, "");
		args[1] = "--from=utf-8";
		FUZZ_CHECK(run_with(run_gridcast, args, &streams) == 0 && contents(err_fd).empty());
		FUZZ_CHECK(after_table_opening(contents(out_fd), options) == reference_utf8(body));
		set_contents(in_fd, input);
		args[1] = "--from=shift_jis";
	}
	if (measure)
		check_measure(input, options, streams, parameter_fd, parameter_path);
	if (utf8)
		return 0;	// the rest holds for Shift-JIS bytes
	std::string rows = reference_rows(columns, text_stream_bytes(input), options);
	// Every row is as long as its columns make it, escapes aside.
	if (!options.web) {
		std::size_t expected_length = std::string("<tr bgcolor=\"#CCFFFF\"></tr>").size() + row_length;
		for (const ReferenceColumn &c : columns)
			expected_length += c.kind == 'C' ? 16 : c.kind == 'N' ? 30 : 0;
		for (std::size_t at = 0, lf; (lf = rows.find('\n', at)) != std::string::npos; at = lf + 1)
			FUZZ_CHECK(lf - at == expected_length);
	}
	if (is_valid_sjis(text_stream_bytes(input)))
		FUZZ_CHECK(is_valid_sjis(out));
	return 0;
}
