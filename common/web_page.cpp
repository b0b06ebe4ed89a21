// SPDX-License-Identifier: MIT

#include "common/web_page.h"

#include <cstring>

#include "common/page_title.h"

namespace {

// The text must end in a NUL, since strlen finds its length.
void write_string(TextWriter *out, const char *text)
{
	write_text(out, reinterpret_cast<const unsigned char *>(text), std::strlen(text));
}

} // namespace

void write_web_page_head(TextWriter *out, const WebPageTitle *title, bool utf8)
{
	write_literal(out, "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n");
	// The character set stands before the title, so that a browser knows it when it meets the
	// title's bytes.
	if (utf8)
		write_literal(out, "<meta charset=\"utf-8\">\n<title>");
	else
		write_literal(out, "<meta charset=\"Shift_JIS\">\n<title>");
	// A null pointer, not a zero length, selects the program's name.
	if (title->text != nullptr)
		write_title_text(out, title->text, title->length, utf8);
	else
		write_string(out, title->program);
	write_literal(out, "</title>\n<style>\n");
}

void write_web_page_body_start(TextWriter *out)
{
	write_literal(out, "</style>\n</head>\n<body>\n");
}

void write_web_page_opening(TextWriter *out, const WebPageTitle *title, const char *style, bool utf8)
{
	write_web_page_head(out, title, utf8);
	// The style goes out unescaped, as browsers decode no entities inside <style>.
	write_string(out, style);
	write_web_page_body_start(out);
}

void write_web_page_closing(TextWriter *out)
{
	write_literal(out, "</body>\n</html>\n");
}

void write_escaped_bytes(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	const unsigned char *end = bytes + n;
	while (bytes < end) {
		// The bytes up to the next one to escape go out in one copy.
		const unsigned char *plain = bytes;
		// Testing single bytes splits no character: second bytes in Shift-JIS start at 40, above
		// all three, and UTF-8 continuation bytes at 80.
		while (plain < end && *plain != '<' && *plain != '>' && *plain != '&')
			plain++;
		write_bytes(out, bytes, static_cast<std::size_t>(plain - bytes));
		// Without this return the switch would read the byte at end.
		if (plain == end)
			return;
		switch (*plain) {
		case '<':
			write_tag(out, "&lt;");
			break;
		case '>':
			write_tag(out, "&gt;");
			break;
		default:
			write_tag(out, "&amp;");
			break;
		}
		// Resumes behind the escaped byte: "a<b" goes out as "a", "&lt;", "b".
		bytes = plain + 1;
	}
}
