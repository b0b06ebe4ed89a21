// SPDX-License-Identifier: MIT
// A whole gridcast run: a parameter file and standard input from the fuzz
// input, through the real streams. A refused parameter file leaves standard
// output empty; an accepted one gives exactly the page that the rows of
// the whole input lines make, however long the lines are.
//
// Input: a length byte L, L bytes of parameter file, a repeat count byte,
// then bytes that repeated so often make standard input.

#include <string>

#include "fuzz_support.h"
#include "gridcast/parameter_file.h"
#include "gridcast/run.h"
#include "gridcast/table_row.h"

namespace {

ColumnTable table;
CellBuffers buffers;
TextWriter rows;

// The page made from whole lines, without the line-piece reader.
std::string expected_page(const std::string &parameters, const std::string &input, int scratch_fd)
{
	static TextReader file;
	set_contents(scratch_fd, parameters);
	open_text_reader(&file, scratch_fd);
	unsigned bad_record = 0;
	FUZZ_CHECK(read_parameter_file(&file, &table, &bad_record) == PARAMETERS_READ);

	set_contents(scratch_fd, "");
	open_text_writer(&rows, scratch_fd);
	bool second_colour = false;
	for (const std::string &line : text_stream_lines(input)) {
		LineCursor cursor;
		start_cursor_on_bytes(&cursor, bytes(line), line.size());
		write_table_row(&rows, &cursor, &table, &second_colour, &buffers);
	}
	flush_text_writer(&rows);
	return "<HTML><HEAD></HEAD><BODY>\r\n<table rules=\"all\">\r\n" + contents(scratch_fd) +
	       "</table>\r\n</BODY></HTML>\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int parameter_fd = memory_file("parameters");
	static int in_fd = memory_file("stdin");
	static int out_fd = memory_file("stdout");
	static int err_fd = memory_file("stderr");
	static int scratch_fd = memory_file("scratch");
	static std::string parameter_path = "/proc/self/fd/" + std::to_string(parameter_fd);
	if (size == 0)
		return 0;
	std::size_t split = 1 + data[0] < size ? 1 + data[0] : size;
	std::string parameters(reinterpret_cast<const char *>(data + 1), split - 1);
	int repeats = split < size ? 1 + data[split++] : 1;
	std::string input = repeated(data + split, size - split, repeats);

	set_contents(parameter_fd, parameters);
	set_contents(in_fd, input);
	set_contents(out_fd, "");
	set_contents(err_fd, "");
	char program[] = "gridcast";
	char *argv[] = {program, &parameter_path[0], nullptr};
	int status = run_gridcast(2, argv, in_fd, out_fd, err_fd);

	std::string out = contents(out_fd);
	std::string err = contents(err_fd);
	if (status == 1) {
		FUZZ_CHECK(out.empty());
		FUZZ_CHECK(err.rfind("GRIDCAST: parm error  record: ", 0) == 0);
		FUZZ_CHECK(err.size() > 32 && err.compare(err.size() - 3, 3, " \r\n") == 0);
	} else {
		FUZZ_CHECK(status == 0);
		FUZZ_CHECK(err.empty());
		FUZZ_CHECK(out == expected_page(parameters, input, scratch_fd));
	}
	return 0;
}
