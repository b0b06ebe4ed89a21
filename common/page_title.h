// SPDX-License-Identifier: MIT
// A page's title as the user gave it (--title=TEXT), in UTF-8, written in
// the page's own encoding: in a UTF-8 page as it is, in a Shift_JIS page
// each character as the bytes that a browser decodes to it, and a
// character that Shift-JIS lacks as a numeric character reference. <, >
// and & are escaped either way. Bytes that make no UTF-8 are U+FFFD, and
// so is a control character, which a page may not hold, but that a tab or
// a line end is a blank.

#ifndef COMMON_PAGE_TITLE_H
#define COMMON_PAGE_TITLE_H

#include <cstddef>

#include "common/text_stream.h"

// Writes the n bytes of UTF-8 text as the title's text; `utf8_page` says
// which encoding the page has. A UTF-8 page's title goes out before the
// writer converts anything: its bytes are UTF-8 already.
void write_title_text(TextWriter *out, const unsigned char *text, std::size_t n, bool utf8_page);

#endif
