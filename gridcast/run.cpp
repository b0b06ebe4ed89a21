// SPDX-License-Identifier: MIT

#include "gridcast/run.h"

#include <cstring>

#include "common/decimal.h"
#include "common/input_encoding.h"
#include "common/message.h"
#include "common/platform.h"
#include "common/sjis_unicode.h"
#include "common/text_stream.h"
#include "common/web_page.h"
#include "gridcast/column_measure.h"
#include "gridcast/column_table.h"
#include "gridcast/options.h"
#include "gridcast/parameter_file.h"
#include "gridcast/table_dispatch.h"
#include "gridcast/table_page.h"
#include "gridcast/table_row.h"
#include "gridcast/table_scan.h"

namespace {

const char WRITE_ERROR[] = "GRIDCAST: write error \n";
// Opens the reader on standard input and tells the input's encoding: true
// where it is UTF-8.
bool open_input(TextReader *in, const TableOptions *options, const RunStreams *streams, CpuForm form)
{
	open_text_reader(in, streams->in_fd);
	in->read_size = streams->read_size;
	// A pipe cannot be rewound, so the encoding is told through the same reader that later
	// delivers the records.
	return input_is_utf8(in, options->from, looks_at_encoding(options), form);
}

const char HELP[] =
    "usage: gridcast [-q] [-t] [-w] [-u] [--from=NAME] [--title=TEXT] parm-file < in-file > out-file\n"
    "       gridcast [-q] [-t] [-u] [--from=NAME] --measure < in-file > parm-file\n"
    "Turns comma-separated records, Shift-JIS or UTF-8, into one HTML table\n"
    "whose cells are as many columns wide as parm-file says. Options come\n"
    "before parm-file, alone or bundled (-qtw); arguments after it are ignored.\n"
    "With any option, UTF-8 input (a byte-order mark, or valid UTF-8 with kana\n"
    "or kanji in its first 64 KiB) is read as it is and written in UTF-8.\n"
    "  -q         fields as spreadsheets write them: a field in double quotes\n"
    "             holds commas and line feeds, \"\" in it is one double quote,\n"
    "             and only a plain number gets commas; any other field of a\n"
    "             numeric column is shown as it is written; a column whose letter\n"
    "             is neither C nor N takes its field and shows nothing\n"
    "  -t         the first record is the heading row\n"
    "  -w         a page for today's browsers: its character set, a style\n"
    "             that shows every cell at its width, and <, > and & escaped;\n"
    "             with -t the heading stays in view while the rows scroll;\n"
    "             printed, the heading repeats on every sheet and the table\n"
    "             fits an A4 sheet's width, down to 6 pt; rows out of view\n"
    "             are not laid out, so a large table opens at once\n"
    "  -u         the output in UTF-8, as a browser reads Shift_JIS; cells are\n"
    "             as wide as before\n"
    "  --from=NAME  the input's encoding: utf-8 or shift_jis (sjis, cp932)\n"
    "  --title=TEXT  with -w, the page's title (UTF-8) instead of gridcast\n"
    "  --measure  writes a parameter file that fits the records instead:\n"
    "             each column's type, width and name\n"
    "  --help     this text\n"
    "  --version  the version\n";

// Reads the parameter file named `path` into the table, or writes the
// message that ends the run and returns false.
bool load_parameter_file(const char *path, std::size_t read_size, bool drop_mark, ColumnTable *table, int err_fd)
{
	static TextReader file;
	int fd = open_for_reading(path);
	// A file that cannot be opened keeps this status, and so shares the message of one that
	// read_parameter_file finds unreadable.
	ParameterStatus status = PARAMETER_FILE_UNREADABLE;
	unsigned bad_record = 0;
	if (fd >= 0) {
		open_text_reader(&file, fd);
		file.read_size = read_size;
		if (drop_mark)
			drop_byte_order_mark(&file);	// Notepad's, with the options of today
		status = read_parameter_file(&file, table, &bad_record);
		// Closing comes before the status is looked at, so neither error return leaves the
		// descriptor open.
		close_file(fd);
	}
	if (status == PARAMETER_FILE_UNREADABLE) {
		write_message(err_fd, "GRIDCAST: can't open  ", reinterpret_cast<const unsigned char *>(path),
			      std::strlen(path), " \n");
		return false;
	}
	if (status == PARAMETER_RECORD_BAD) {
		unsigned char digits[DECIMAL_DIGITS];
		write_message(err_fd, "GRIDCAST: parm error  record: ", digits,
			      format_decimal(bad_record, digits), " \n");
		return false;
	}
	return true;
}

// --measure: reads the records and writes the parameter file that fits
// them.
int measure_columns(const TableOptions *options, const RunStreams *streams)
{
	// Works like a conversion without a parameter file or a page: the reader's blocks go one after
	// another into one ColumnMeasure, and the result is written only when the input has ended,
	// since a later record may still change a column.
	static TextReader in;
	static TextWriter out;
	static ColumnMeasure measure;

	const CpuForm form = widest_cpu_form();
	const bool utf8 = open_input(&in, options, streams, form);
	open_text_writer(&out, streams->out_fd);	// the parameter file in the input's encoding, or with -u in UTF-8
	out.capacity = streams->write_capacity;
	// UTF-8 input needs no converter, as its bytes go out as they are; only Shift-JIS input is
	// converted.
	if (options->utf8 && !utf8)
		use_utf8_output(&out, utf8_conversion_of(form));
	start_column_measure(&measure, options->spreadsheet_fields, options->heading,
			     utf8 ? UTF8_MODEL : SHIFT_JIS_MODEL);
	while (refill_text_reader(&in))
		measure_block(&measure, in.block, in.block + in.end);
	finish_column_measure(&measure);
	// After a failed read no columns are written, because widths taken from part of the records
	// might not fit the rest. finish_run is still called, with the read error's message at hand.
	if (!in.failed) {
		write_measured_columns(&measure, &out);
		// This is a note beside the result: the columns measured so far are written all the same,
		// and finish_run is told nothing of it.
		if (measure.more_fields)
			write_message(streams->err_fd, "GRIDCAST: a record has more than 128 fields; the columns behind "
						       "the 128th are not measured \n");
	}
	write_replaced_note(streams->err_fd, "GRIDCAST", &in);
	return finish_run(&in, &out, streams, "GRIDCAST: read error \n", WRITE_ERROR);
}

// The page's title: --title's text in UTF-8, or else the program's name.
WebPageTitle page_title(char *argv[], const TableOptions *options)
{
	// A null text means that no title was given. An empty --title= differs from that: its text is
	// not null and its length is 0.
	WebPageTitle title = {nullptr, 0, "gridcast"};
	// Index 0 is the program's own name in argv, so it can stand for no title option.
	if (options->title_arg != 0) {
		const char *arg = utf8_argument(argv, options->title_arg);
		// The option's prefix is checked again because the text is found by skipping that many
		// bytes; in an argument without the prefix the skip could pass its end.
		if (!is_title_option(arg))
			arg = argv[options->title_arg];	// the wide command line told another story
		// sizeof counts the closing NUL, hence the 1 taken off. The title points into the argument
		// and is no copy, so the argument must outlive it.
		const char *text = arg + (sizeof TITLE_OPTION - 1);
		title.text = reinterpret_cast<const unsigned char *>(text);
		title.length = std::strlen(text);
	}
	return title;
}

} // namespace

// Settles the options, loads the columns, opens the input, then writes the page's head, rows and
// closing through one writer. The large objects are static, so two runs in one process must not
// overlap.
int run_gridcast(int argc, char *argv[], const RunStreams *streams)
{
	static ColumnTable table;
	static RowLayout layout;
	static TextReader in;
	static TextWriter out;
	static TableScan scan;

	const int err_fd = streams->err_fd;
	TableOptions options;
	int file_arg = 0;
	switch (choose_table_options(argc, argv, &options, &file_arg)) {
	case REFUSE_TABLE_ARGUMENTS:
		write_message(err_fd, "GRIDCAST  parm-file < in-file > out-file  [CR] \n");
		return 1;
	case SHOW_TABLE_HELP:
		return write_own_text(streams, HELP, WRITE_ERROR);
	case SHOW_TABLE_VERSION:
		return write_own_text(streams, "gridcast " SJISCAST_VERSION "\n", WRITE_ERROR);
	case MEASURE_COLUMNS:
		return measure_columns(&options, streams);
	case CONVERT_TABLE:
		break;
	}
	// A --from counts by itself here, whatever looks_at_encoding answers. Without such options a
	// byte-order mark stays in the parameter file's first record.
	const bool own_options = looks_at_encoding(&options) || options.from != FROM_UNSAID;
	// The parameter file is read before the input is touched or the page begun, so a bad one ends
	// the run with status 1 and no output.
	if (!load_parameter_file(argv[file_arg], streams->read_size, own_options, &table, err_fd))
		return 1;

	const CpuForm form = widest_cpu_form();
	const bool utf8_input = open_input(&in, &options, streams, form);
	const CharacterModel model = utf8_input ? UTF8_MODEL : SHIFT_JIS_MODEL;
	open_text_writer(&out, streams->out_fd);
	out.capacity = streams->write_capacity;
	// The layout is built from the writer's capacity and the input's character model, so both must
	// be settled before this call.
	build_row_layout(&table, out.capacity, options.web_page ? WEB_MARKUP : TABLE_MARKUP, options.spreadsheet_fields,
			 model, &layout);
	const WebPageTitle title = page_title(argv, &options);
	// The last argument is true when the page comes out in UTF-8, either converted or because the
	// input was UTF-8 already.
	write_table_page_opening(&out, &options, &layout, &title, options.utf8 || utf8_input);
	if (options.utf8 && !utf8_input) {
		// Without this flush, head bytes still waiting in the writer would meet the converter,
		// which expects Shift-JIS, and a UTF-8 title would be garbled.
		flush_text_writer(&out);	// the head as it is: it is UTF-8 already
		use_utf8_output(&out, utf8_conversion_of(form));	// the converter of the run's form
	}
	// The scan gets the writer only after any converter is in place, so every row passes through
	// it.
	start_table_scan(&scan, &layout, &options, &out);
	convert_records(&scan, &in, form, model);
	// After a failed read the page is left without its closing, so a table cut short does not end
	// like a whole one. The closing needs the scan's row output, which knows the block of rows
	// still open.
	if (!in.failed)
		write_table_page_closing(&out, &options, &scan.row);
	write_replaced_note(err_fd, "GRIDCAST", &in);
	return finish_run(&in, &out, streams, "GRIDCAST: read error \n", WRITE_ERROR);
}
