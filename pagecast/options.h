// SPDX-License-Identifier: MIT

#ifndef PAGECAST_OPTIONS_H
#define PAGECAST_OPTIONS_H

// What the run writes, chosen once from the options.
enum PageMode {
	HtmlPage,	// no option: the page, spaces in full width
	HalfWidthText,	// -H: the lines only, full-width spaces as two ASCII spaces
	FullWidthText,	// -Z: the lines only, spaces as on the page
};

// Examines every argument by its first two characters. Returns the message
// that refuses the first bad argument, or nullptr with *mode chosen.
const char *choose_page_mode(int argc, char *argv[], PageMode *mode);

#endif
