// SPDX-License-Identifier: MIT

#include "pagecast/options.h"

const char *choose_page_mode(int argc, char *argv[], PageMode *mode)
{
	bool half_width = false;
	bool full_width = false;
	for (int i = 1; i < argc; i++) {
		const char *arg = argv[i];
		if (arg[0] != '-')
			return " PAGECAST -? [CR] \n";
		if (arg[1] == 'H' || arg[1] == 'h')
			half_width = true;
		else if (arg[1] == 'Z' || arg[1] == 'z')
			full_width = true;
		else
			return " PAGECAST  [-{H/Z}] < in-file > out-file \n";
	}
	*mode = half_width ? HalfWidthText : full_width ? FullWidthText : HtmlPage;
	return nullptr;
}
