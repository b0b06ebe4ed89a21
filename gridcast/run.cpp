// SPDX-License-Identifier: MIT

#include "gridcast/run.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/input_line.h"
#include "common/message.h"
#include "common/text_stream.h"
#include "gridcast/column_table.h"
#include "gridcast/parameter_file.h"
#include "gridcast/table_row.h"

namespace {

void write_page_opening(TextWriter *out)
{
	write_literal(out, "<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n");
}

void write_page_closing(TextWriter *out)
{
	write_literal(out, "</table>\n</BODY></HTML>\n");
}

// Decimal digits of n into digits[]; returns how many.
std::size_t format_decimal(unsigned n, unsigned char digits[12])
{
	unsigned char reversed[12];
	std::size_t count = 0;
	do {
		reversed[count++] = static_cast<unsigned char>('0' + n % 10);
		n /= 10;
	} while (n > 0);
	for (std::size_t i = 0; i < count; i++)
		digits[i] = reversed[count - 1 - i];
	return count;
}

// Reads the parameter file named `path` into the table, or writes the
// message that ends the run and returns false.
bool load_parameter_file(const char *path, ColumnTable *table, int err_fd)
{
	static TextReader file;
	int fd = open(path, O_RDONLY);
	ParameterStatus status = PARAMETER_FILE_UNREADABLE;
	unsigned bad_record = 0;
	if (fd >= 0) {
		open_text_reader(&file, fd);
		status = read_parameter_file(&file, table, &bad_record);
		close(fd);
	}
	if (status == PARAMETER_FILE_UNREADABLE) {
		write_message(err_fd, "GRIDCAST: can't open  ", reinterpret_cast<const unsigned char *>(path),
			      std::strlen(path), " \n");
		return false;
	}
	if (status == PARAMETER_RECORD_BAD) {
		unsigned char digits[12];
		write_message(err_fd, "GRIDCAST: parm error  record: ", digits,
			      format_decimal(bad_record, digits), " \n");
		return false;
	}
	return true;
}

} // namespace

int run_gridcast(int argc, char *argv[], int in_fd, int out_fd, int err_fd)
{
	static ColumnTable table;
	static TextReader in;
	static TextWriter out;
	static InputLine line;
	static CellBuffers buffers;

	if (argc < 2 || argv[1][0] == '-') {
		write_message(err_fd, "GRIDCAST  parm-file < in-file > out-file  [CR] \n");
		return 1;
	}
	if (!load_parameter_file(argv[1], &table, err_fd))
		return 1;

	open_text_reader(&in, in_fd);
	open_text_writer(&out, out_fd);
	write_page_opening(&out);
	bool second_colour = false;
	while (!out.failed && read_input_line(&in, &line)) {
		LineCursor cursor;
		start_line_cursor(&cursor, &in, &line);
		write_table_row(&out, &cursor, &table, &second_colour, &buffers);
		skip_rest_of_line(&in, &line);
	}
	if (!in.failed)
		write_page_closing(&out);
	return finish_run(&in, &out, err_fd, "GRIDCAST: read error \n", "GRIDCAST: write error \n");
}
