// SPDX-License-Identifier: MIT

#include "gridcast/options.h"

#include <cstring>

TableRequest choose_table_options(int argc, char *argv[], TableOptions *options, int *file_arg)
{
	*options = {false, false, false};
	int i = 1;
	for (; i < argc && argv[i][0] == '-'; i++) {
		const char *arg = argv[i];
		if (std::strcmp(arg, "--help") == 0)
			return SHOW_TABLE_HELP;
		if (std::strcmp(arg, "--version") == 0)
			return SHOW_TABLE_VERSION;
		switch (arg[1]) {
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
		default:
			return REFUSE_TABLE_ARGUMENTS;
		}
	}
	if (i == argc)
		return REFUSE_TABLE_ARGUMENTS;
	*file_arg = i;
	return CONVERT_TABLE;
}
