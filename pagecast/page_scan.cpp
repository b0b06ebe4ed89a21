// SPDX-License-Identifier: MIT

#include "pagecast/page_scan.h"

#include "common/character_model.h"
#include "common/web_page.h"

namespace {

// A byte of the data; on the page for today's browsers <, > and & are
// escaped wherever they stand, since a browser reads them as ASCII even
// behind a lead byte.
void write_data_byte(PageScan *scan, unsigned char b)
{
	if (scan->mode == WebPage)
		write_escaped_bytes(scan->out, &b, 1);
	else
		write_byte(scan->out, b);
}

// Writes what the line still holds back: the odd unit of a space run, then
// a lead byte that has no second byte in the line.
void end_line_text(PageScan *scan)
{
	if (scan->pending_space)
		write_byte(scan->out, SPACE);
	if (scan->pending_lead != 0)
		write_byte(scan->out, scan->pending_lead);
	scan->pending_space = false;
	scan->pending_lead = 0;
	scan->skipping = true;
}

} // namespace

void begin_line(PageScan *scan)
{
	scan->in_line = true;
	if (scan->mode == HtmlPage)
		write_tag(scan->out, "<br>");
}

void end_line(PageScan *scan)
{
	end_line_text(scan);
	write_line_end(scan->out);
	scan->skipping = false;
	scan->in_line = false;
}

// The two are one character, unless the line's text ends first. A CR
// between them is dropped.
const unsigned char *take_second_byte(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	unsigned char b = *p;
	if (b == CR && (p + 1 == end || p[1] != LF))
		return p + 1;
	if (b == CR || b == LF) {
		end_line(scan);
		return p + 1 + (b == CR);
	}
	if (b == 0) {
		end_line_text(scan);
		return p + 1;
	}
	unsigned char lead = scan->pending_lead;
	scan->pending_lead = 0;
	if (lead == FULL_WIDTH_SPACE_LEAD && b == FULL_WIDTH_SPACE_TRAIL) {
		// Half width: two ASCII spaces. Full width: two units of the run,
		// which leave a waiting unit waiting.
		if (scan->mode == HalfWidthText)
			write_literal(scan->out, "  ");
		else
			write_literal(scan->out, "\x81\x40");
		return p + 1;
	}
	if (scan->pending_space) {
		write_byte(scan->out, SPACE);
		scan->pending_space = false;
	}
	write_byte(scan->out, lead);
	write_data_byte(scan, b);
	return p + 1;
}

void start_page_scan(PageScan *scan, PageMode mode, TextWriter *out)
{
	scan->out = out;
	scan->mode = mode;
	scan->in_line = false;
	scan->skipping = false;
	scan->pending_lead = 0;
	scan->pending_space = false;
}

void finish_page_scan(PageScan *scan)
{
	if (scan->in_line)
		end_line(scan);
}
