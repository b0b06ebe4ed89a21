// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_OPTIONS_H
#define GRIDCAST_OPTIONS_H

// What the options in front of the parameter file ask for. Each is an
// argument of its own, matched by its first two characters, either case.
struct TableOptions {
	bool spreadsheet_fields;	// -q: fields quoted as spreadsheets write them
	bool heading;			// -t: the first record is the heading
	bool web_page;			// -w: a page for today's browsers
};

enum TableRequest {
	CONVERT_TABLE,	// the parameter file is argv[*file_arg]
	SHOW_TABLE_HELP,	// --help
	SHOW_TABLE_VERSION,	// --version
	REFUSE_TABLE_ARGUMENTS,	// no parameter file, or another argument beginning with '-'
};

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg);

#endif
