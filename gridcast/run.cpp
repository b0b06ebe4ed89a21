// SPDX-License-Identifier: MIT

#include "gridcast/run.h"

#include <cstring>

#include "common/message.h"
#include "common/platform.h"
#include "common/text_stream.h"
#include "gridcast/column_table.h"
#include "gridcast/parameter_file.h"
#include "gridcast/table_row.h"
#include "gridcast/table_scan.h"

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
bool load_parameter_file(const char *path, std::size_t read_size, ColumnTable *table, int err_fd)
{
	static TextReader file;
	int fd = open_for_reading(path);
	ParameterStatus status = PARAMETER_FILE_UNREADABLE;
	unsigned bad_record = 0;
	if (fd >= 0) {
		open_text_reader(&file, fd);
		file.read_size = read_size;
		status = read_parameter_file(&file, table, &bad_record);
		close_file(fd);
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

int run_gridcast(int argc, char *argv[], const RunStreams *streams)
{
	static ColumnTable table;
	static RowLayout layout;
	static TextReader in;
	static TextWriter out;
	static TableScan scan;

	const int err_fd = streams->err_fd;
	if (argc < 2 || argv[1][0] == '-') {
		write_message(err_fd, "GRIDCAST  parm-file < in-file > out-file  [CR] \n");
		return 1;
	}
	if (!load_parameter_file(argv[1], streams->read_size, &table, err_fd))
		return 1;

	open_text_reader(&in, streams->in_fd);
	in.read_size = streams->read_size;
	open_text_writer(&out, streams->out_fd);
	out.capacity = streams->write_capacity;
	build_row_layout(&table, out.capacity, &layout);
	write_page_opening(&out);
	start_table_scan(&scan, &layout, &out);
	while (!out.failed && refill_text_reader(&in))
		scan_table_block(&scan, in.block, in.block + in.end);
	finish_table_scan(&scan);
	if (!in.failed)
		write_page_closing(&out);
	return finish_run(&in, &out, err_fd, "GRIDCAST: read error \n", "GRIDCAST: write error \n");
}
