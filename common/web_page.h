// SPDX-License-Identifier: MIT
// The frame of a page for today's browsers (-w): it says its character set
// in its first bytes, and its style sets the text in a fixed-width
// Japanese font, where a double-byte character is exactly as wide as two
// half-width ones, so that a text of n bytes is n half-width columns wide.

#ifndef COMMON_WEB_PAGE_H
#define COMMON_WEB_PAGE_H

#include "common/text_stream.h"

// The fonts, those of Windows, macOS and Linux, then any fixed-width one.
#define FIXED_WIDTH_FONTS \
	"\"MS Gothic\", \"BIZ UDGothic\", Osaka-Mono, \"IPAGothic\", \"Noto Sans Mono CJK JP\", monospace"

// A page's title: the user's text in UTF-8 (--title=TEXT), or where there
// is none the program's name.
struct WebPageTitle {
	const unsigned char *text;	// UTF-8, or null for the program's name
	std::size_t length;
	const char *program;
};

// Writes everything up to and with <style>: the character set, Shift_JIS
// or with `utf8` UTF-8, then the title. A UTF-8 page's head goes out before
// the writer converts: its title is UTF-8 already (page_title.h).
void write_web_page_head(TextWriter *out, const WebPageTitle *title, bool utf8);
// Writes </style>, </head> and <body>.
void write_web_page_body_start(TextWriter *out);
// The head with the style and <body>, for a page whose style is one text.
void write_web_page_opening(TextWriter *out, const WebPageTitle *title, const char *style, bool utf8);
// Writes </body> and </html>.
void write_web_page_closing(TextWriter *out);

// Writes bytes of the data with <, > and & as &lt;, &gt; and &amp;.
void write_escaped_bytes(TextWriter *out, const unsigned char *bytes, std::size_t n);

#endif
