// SPDX-License-Identifier: MIT

#include "pagecast/options.h"

#include <cstring>

bool is_page_title_option(const char *arg)
{
	// sizeof counts the closing NUL, so one less compares just the eight characters of the name;
	// "--title=" with no text matches too.
	return std::strncmp(arg, PAGE_TITLE_OPTION, sizeof PAGE_TITLE_OPTION - 1) == 0;
}

PageRequest choose_page_mode(int argc, char *argv[], PageMode *mode, PageFlags *flags, const char **refusal)
{
	*flags = {false, false, FROM_UNSAID, 0};
	bool half_width = false;
	bool full_width = false;
	bool web = false;
	for (int i = 1; i < argc; i++) {
		const char *arg = argv[i];
		if (std::strcmp(arg, "--help") == 0)
			return SHOW_PAGE_HELP;
		if (std::strcmp(arg, "--version") == 0)
			return SHOW_PAGE_VERSION;
		// A name that read_encoding_name turns down falls through to the letters below, where the
		// second '-' matches none and the run is refused.
		if (std::strncmp(arg, "--from=", 7) == 0 && read_encoding_name(arg + 7, &flags->from))
			continue;
		if (is_page_title_option(arg)) {
			flags->title_arg = i;
			continue;
		}
		// An empty argument is refused here as well, so arg[1] below is at worst the closing NUL
		// of a lone "-".
		if (arg[0] != '-') {
			*refusal = " PAGECAST -? [CR] \n";
			return REFUSE_PAGE_ARGUMENTS;
		}
		if (arg[1] == 'H' || arg[1] == 'h') {
			half_width = true;
		} else if (arg[1] == 'Z' || arg[1] == 'z') {
			full_width = true;
		} else if (arg[1] == 'W' || arg[1] == 'w') {
			web = true;
		} else if (arg[1] == 'U' || arg[1] == 'u') {
			flags->utf8 = true;
		} else {
			*refusal = " PAGECAST  [-{H/Z}] < in-file > out-file \n";
			return REFUSE_PAGE_ARGUMENTS;
		}
	}
	// Checked only behind the loop, since -w may come after the title; of several titles the last
	// counts.
	if (flags->title_arg != 0 && (!web || argv[flags->title_arg][sizeof PAGE_TITLE_OPTION - 1] == '\0')) {
		*refusal = " PAGECAST  [-{H/Z}] < in-file > out-file \n";	// a title names a page, with some text
		return REFUSE_PAGE_ARGUMENTS;
	}
	// *mode is set only on this path, while *flags is written even when the arguments are refused.
	flags->web = web;
	*mode = half_width ? HalfWidthText : full_width ? FullWidthText : web ? WebPage : HtmlPage;
	return CONVERT_PAGE;
}
