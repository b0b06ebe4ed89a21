// SPDX-License-Identifier: MIT

#include "gridcast/table_page.h"

#include "common/decimal.h"
#include "gridcast/print_fit.h"
#include "gridcast/row_blocks.h"

namespace {

// Every cell at its width in the fixed-width font, each line a row high;
// the heading's own stripe, and the heading in view while the rows
// scroll. The blocks' tables have the same columns, since every cell of a
// column is as wide; a table's top border under the block in front of it
// is hidden, so the line between two blocks is a single one.
const char SCREEN_STYLE[] =
    ".grid { width: max-content; }\n"
    "table { border-collapse: collapse; }\n"
    "td, th { border: 1px solid #999; padding: 0 0.25em; white-space: pre; text-align: left; "
    "line-height: 1.25; font-family: " FIXED_WIDTH_FONTS "; }\n"
    "th { font-weight: bold; border-bottom-width: 2px; }\n"
    ".n { text-align: right; }\n"
    ".a { background: #CCFFFF; }\n"
    ".b { background: #FFFFCC; }\n"
    ".h { background: #DDDDDD; }\n"
    ".head { position: sticky; top: 0; z-index: 1; }\n"
    ".head + .rows > table, .rows + .rows > table { margin-top: -1px; }\n"
    ".print-note { display: none; }\n";

// In print the blocks' boxes give way to the one table they make, whose
// <thead> repeats on every sheet; a row stays on one sheet, the stripes
// print, and the note of a table too wide shows.
const char PRINT_STYLE[] =
    "body { margin: 0; print-color-adjust: exact; -webkit-print-color-adjust: exact; }\n"
    ".head, .rows, .grid table { display: contents; }\n"
    "tr { break-inside: avoid; }\n"
    ".print-note { display: block; }\n";

const char PRINT_NOTE[] =
    "<p class=\"print-note\">This table is wider than an A4 sheet on its side at 6 pt, the least print size: "
    "it may be printed smaller still, or cut at the sheet's edge.</p>\n";

void write_number(TextWriter *out, std::size_t n)
{
	unsigned char digits[DECIMAL_DIGITS];
	write_bytes(out, digits, format_decimal(n, digits));
}

// A block of rows that the browser leaves unlaid out while it is out of
// view is as high as its rows' lines and borders.
void write_block_height(TextWriter *out)
{
	write_tag(out, ".rows { content-visibility: auto; contain-intrinsic-size: auto none auto calc(");
	write_number(out, BLOCK_ROWS);
	write_tag(out, " * (1.25em + 1px)); }");
	write_line_end(out);
}

// The sheet and the font that fit the table's width, and the rest of the
// print style.
void write_print_style(TextWriter *out, PrintFit fit)
{
	write_tag(out, "@page { size: A4 ");
	if (fit.landscape)
		write_tag(out, "landscape");
	else
		write_tag(out, "portrait");
	write_tag(out, "; margin: ");
	write_number(out, PAGE_MARGIN_MM);
	write_tag(out, "mm; }");
	write_line_end(out);
	write_literal(out, "@media print {\n.grid { display: table; border-collapse: collapse; font-size: ");
	write_number(out, fit.font_tenths / 10);
	if (fit.font_tenths % 10 != 0) {
		write_byte(out, '.');
		write_byte(out, static_cast<unsigned char>('0' + fit.font_tenths % 10));
	}
	write_tag(out, "pt; }");
	write_line_end(out);
	write_literal(out, PRINT_STYLE);
	write_literal(out, "}\n");
}

} // namespace

void write_table_page_opening(TextWriter *out, const TableOptions *options, const RowLayout *layout,
			      const WebPageTitle *title, bool utf8_page)
{
	if (!options->web_page) {
		write_literal(out, "<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n");
		return;
	}
	const PrintFit fit = fit_table_to_paper(layout);
	write_web_page_head(out, title, utf8_page);
	write_literal(out, SCREEN_STYLE);
	write_block_height(out);
	write_print_style(out, fit);
	write_web_page_body_start(out);
	if (fit.too_wide)
		write_literal(out, PRINT_NOTE);
	write_literal(out, "<div class=\"grid\">\n");
}

void write_table_page_closing(TextWriter *out, const TableOptions *options, RowOutput *row)
{
	if (!options->web_page) {
		write_literal(out, "</table>\n</BODY></HTML>\n");
		return;
	}
	end_row_blocks(row);
	write_literal(out, "</div>\n");
	write_web_page_closing(out);
}
