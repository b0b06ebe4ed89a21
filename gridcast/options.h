// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_OPTIONS_H
#define GRIDCAST_OPTIONS_H

#include "common/input_encoding.h"

// What the options in front of the parameter file ask for. Each option
// letter may stand alone (-q) or bundled with others (-qtw), in either
// case; --help, --version, --measure and --from=NAME are words of their
// own.
struct TableOptions {
	bool spreadsheet_fields;	// -q: fields quoted as spreadsheets write them
	bool heading;			// -t: the first record is the heading
	bool web_page;			// -w: a page for today's browsers
	bool utf8;			// -u: the output in UTF-8
	bool measure;			// --measure
	InputFrom from;			// --from=NAME: the input's encoding
};

// Whether an option asks the input's first bytes for its encoding: any of
// the programs' own but --from=shift_jis, which says it outright, as
// --from=utf-8 does.
inline bool looks_at_encoding(const TableOptions *options)
{
	return options->spreadsheet_fields || options->heading || options->web_page || options->utf8 ||
	       options->measure;
}

enum TableRequest {
	CONVERT_TABLE,		// the parameter file is argv[*file_arg]
	MEASURE_COLUMNS,	// --measure: a parameter file that fits the records
	SHOW_TABLE_HELP,	// --help
	SHOW_TABLE_VERSION,	// --version
	REFUSE_TABLE_ARGUMENTS,	// no parameter file, an option letter it does not know, another
				// argument beginning with '-', or an encoding it does not know
};

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg);

#endif
