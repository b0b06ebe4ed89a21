// SPDX-License-Identifier: MIT

#include "common/page_title.h"

#include <cstdint>

#include "common/sjis_from_unicode.h"
#include "common/sjis_unicode.h"

namespace {

// Decodes the code point at *at, strictly: a byte that begins no valid
// sequence, or a sequence cut short, overlong, a surrogate or past
// U+10FFFF, is one U+FFFD and the next byte is looked at anew.
std::uint32_t next_code_point(const unsigned char *text, std::size_t n, std::size_t *at)
{
	unsigned char b = text[*at];
	(*at)++;
	if (b < 0x80)
		return b;
	std::size_t more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
	if (more == 0 || *at + more > n)
		return REPLACEMENT_CHARACTER;
	std::uint32_t cp = b & (0x3Fu >> more);
	for (std::size_t k = 0; k < more; k++) {
		unsigned char c = text[*at + k];
		if ((c & 0xC0) != 0x80)
			return REPLACEMENT_CHARACTER;
		cp = cp << 6 | (c & 0x3Fu);
	}
	static const std::uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
	if (cp < least[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
		return REPLACEMENT_CHARACTER;
	*at += more;
	return cp;
}

// What the title shows for a code point: a blank for a tab or a line end,
// U+FFFD for any other control character.
std::uint32_t shown_code_point(std::uint32_t cp)
{
	if (cp == '\t' || cp == '\n' || cp == '\r')
		return ' ';
	if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
		return REPLACEMENT_CHARACTER;
	return cp;
}

void write_utf8(TextWriter *out, std::uint32_t cp)
{
	unsigned char bytes[4];
	std::size_t n;
	if (cp < 0x80) {
		bytes[0] = static_cast<unsigned char>(cp);
		n = 1;
	} else if (cp < 0x800) {
		bytes[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
		bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
		n = 2;
	} else if (cp < 0x10000) {
		bytes[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
		bytes[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
		bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
		n = 3;
	} else {
		bytes[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
		bytes[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
		bytes[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
		bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
		n = 4;
	}
	write_bytes(out, bytes, n);
}

// &#xHHHH; for a character that the page's encoding lacks.
void write_character_reference(TextWriter *out, std::uint32_t cp)
{
	static const char HEX[] = "0123456789ABCDEF";
	unsigned char text[12] = {'&', '#', 'x'};
	std::size_t n = 3;
	int shift = 20;
	while (shift > 0 && (cp >> shift) == 0)
		shift -= 4;
	for (; shift >= 0; shift -= 4)
		text[n++] = static_cast<unsigned char>(HEX[cp >> shift & 0xF]);
	text[n++] = ';';
	write_bytes(out, text, n);
}

} // namespace

void write_title_text(TextWriter *out, const unsigned char *text, std::size_t n, bool utf8_page)
{
	for (std::size_t at = 0; at < n;) {
		std::uint32_t cp = shown_code_point(next_code_point(text, n, &at));
		unsigned char sjis[2];
		std::size_t length;
		if (cp == '<')
			write_tag(out, "&lt;");
		else if (cp == '>')
			write_tag(out, "&gt;");
		else if (cp == '&')
			write_tag(out, "&amp;");
		else if (utf8_page)
			write_utf8(out, cp);
		else if ((length = sjis_of_code_point(cp, sjis)) > 0)
			write_bytes(out, sjis, length);
		else
			write_character_reference(out, cp);
	}
}
