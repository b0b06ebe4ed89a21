// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_OPTIONS_H
#define GRIDCAST_OPTIONS_H

// What the options in front of the parameter file ask for. Each option
// letter may stand alone (-q) or bundled with others (-qtw), in either
// case; --help, --version and --measure are words of their own.
struct TableOptions {
	bool spreadsheet_fields;	// -q: fields quoted as spreadsheets write them
	bool heading;			// -t: the first record is the heading
	bool web_page;			// -w: a page for today's browsers
	bool utf8;			// -u: the output in UTF-8
};

enum TableRequest {
	CONVERT_TABLE,		// the parameter file is argv[*file_arg]
	MEASURE_COLUMNS,	// --measure: a parameter file that fits the records
	SHOW_TABLE_HELP,	// --help
	SHOW_TABLE_VERSION,	// --version
	REFUSE_TABLE_ARGUMENTS,	// no parameter file, an option letter it does not know, or another
				// argument beginning with '-'
};

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg);

#endif
