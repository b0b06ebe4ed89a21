// SPDX-License-Identifier: MIT

#ifndef PAGECAST_OPTIONS_H
#define PAGECAST_OPTIONS_H

// What the run writes, chosen once from the options.
enum PageMode {
	HtmlPage,	// no option: the page, spaces in full width
	HalfWidthText,	// -H: the lines only, full-width spaces as two ASCII spaces
	FullWidthText,	// -Z: the lines only, spaces as on the page
	WebPage,	// -w: the page for today's browsers, its data escaped
};

#include "common/input_encoding.h"

// The options of the program's own, whatever the mode.
struct PageFlags {
	bool web;	// -w was given, even where -H or -Z makes the output text
	bool utf8;	// -u: the output in UTF-8
	InputFrom from;	// --from=NAME: the input's encoding
	int title_arg;	// --title=TEXT, the page's title (with -w only): its argument, or 0
};

// Whether an option asks the input's first bytes for its encoding: -w or
// -u; -H and -Z alone read Shift-JIS as always.
inline bool looks_at_encoding(const PageFlags *flags)
{
	return flags->web || flags->utf8;
}

// --title=TEXT, whose text follows the option's name.
constexpr char PAGE_TITLE_OPTION[] = "--title=";
bool is_page_title_option(const char *arg);

enum PageRequest {
	CONVERT_PAGE,
	SHOW_PAGE_HELP,		// --help
	SHOW_PAGE_VERSION,	// --version
	REFUSE_PAGE_ARGUMENTS,	// *refusal holds the message
};

// Examines every argument, each by its first two characters but for the
// words --help, --version, --from=NAME and --title=TEXT, which needs -w and
// some text; the first that asks for something other
// than converting, or is refused, decides. Otherwise *mode is chosen: -H
// wins over -Z, and either writes text, which -w leaves as it is; *flags
// says which of -w and -u were given.
PageRequest choose_page_mode(int argc, char *argv[], PageMode *mode, PageFlags *flags, const char **refusal);

#endif
