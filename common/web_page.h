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

// Writes everything up to and with <body>: the character set, Shift_JIS
// or with `utf8` UTF-8, then the title and the style.
void write_web_page_opening(TextWriter *out, const char *title, const char *style, bool utf8);
// Writes </body> and </html>.
void write_web_page_closing(TextWriter *out);

// Writes bytes of the data with <, > and & as &lt;, &gt; and &amp;.
void write_escaped_bytes(TextWriter *out, const unsigned char *bytes, std::size_t n);

#endif
