// SPDX-License-Identifier: MIT

#include "gridcast/options.h"

#include <cstring>

namespace {

// Takes the letters of one option argument, "-q" or "-qtw"; false for a
// letter it does not know, or for "-" alone.
bool take_option_letters(const char *letters, TableOptions *options)
{
	if (*letters == '\0')
		return false;
	for (; *letters != '\0'; letters++) {
		switch (*letters) {
		case 'q':
		case 'Q':
			options->spreadsheet_fields = true;
			break;
		case 't':
		case 'T':
			options->heading = true;
			break;
		case 'w':
		case 'W':
			options->web_page = true;
			break;
		case 'u':
		case 'U':
			options->utf8 = true;
			break;
		default:
			return false;
		}
	}
	return true;
}

// A title names a page for today's browsers, and names it with some text.
bool title_fits(const char *arg, const TableOptions *options)
{
	return options->web_page && arg[sizeof TITLE_OPTION - 1] != '\0';
}

} // namespace

bool is_title_option(const char *arg)
{
	return std::strncmp(arg, TITLE_OPTION, sizeof TITLE_OPTION - 1) == 0;
}

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg)
{
	*options = {false, false, false, false, false, FROM_UNSAID, 0};
	int i = 1;
	for (; i < argc && argv[i][0] == '-'; i++) {
		const char *arg = argv[i];
		if (std::strcmp(arg, "--help") == 0)
			return SHOW_TABLE_HELP;
		if (std::strcmp(arg, "--version") == 0)
			return SHOW_TABLE_VERSION;
		if (std::strcmp(arg, "--measure") == 0)
			options->measure = true;
		else if (std::strncmp(arg, "--from=", 7) == 0) {
			if (!read_encoding_name(arg + 7, &options->from))
				return REFUSE_TABLE_ARGUMENTS;
		} else if (is_title_option(arg))
			options->title_arg = i;
		else if (!take_option_letters(arg + 1, options))
			return REFUSE_TABLE_ARGUMENTS;
	}
	if (options->title_arg != 0 && !title_fits(argv[options->title_arg], options))
		return REFUSE_TABLE_ARGUMENTS;
	if (options->measure)
		return i == argc ? MEASURE_COLUMNS : REFUSE_TABLE_ARGUMENTS;	// the records come on standard input only
	if (i == argc)
		return REFUSE_TABLE_ARGUMENTS;
	*file_arg = i;
	return CONVERT_TABLE;
}
