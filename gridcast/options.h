// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_OPTIONS_H
#define GRIDCAST_OPTIONS_H

#include "common/input_encoding.h"

// What the options in front of the parameter file ask for. Each option
// letter may stand alone (-q) or bundled with others (-qtw), in either
// case; --help, --version, --measure, --from=NAME and --title=TEXT are
// words of their own.
// own.
struct TableOptions {
	bool spreadsheet_fields;	// -q: fields quoted as spreadsheets write them
	bool heading;			// -t: the first record is the heading
	bool web_page;			// -w: a page for today's browsers
	bool utf8;			// -u: the output in UTF-8
	bool measure;			// --measure
	InputFrom from;			// --from=NAME: the input's encoding
	int title_arg;			// --title=TEXT, the page's title (with -w only): its argument, or 0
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
				// argument beginning with '-', an encoding it does not know, or
				// --title without -w or with no text
};

// --title=TEXT, whose text follows the option's name.
constexpr char TITLE_OPTION[] = "--title=";
bool is_title_option(const char *arg);

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg);

#endif
