// SPDX-License-Identifier: MIT
// The text page converter as one resumable scanner over the input blocks.
// At a line's start the line loop takes every whole line it can; a line
// that it leaves, one across a block's edge among them, goes through the
// exact pass of the mode, and whatever that pass leaves at a block's edge
// is resumed here one character at a time.

#ifndef PAGECAST_PAGE_SCAN_H
#define PAGECAST_PAGE_SCAN_H

#include "common/text_stream.h"
#include "pagecast/options.h"

// The whole state across block edges, and wherever a pass hands over to
// the byte-by-byte resumption: whether a line has begun, whether the rest
// of a line is being dropped after a NUL, a lead byte held back until the
// byte after it shows what it begins, and, on the page and with -Z, a space
// unit of the current run that is still waiting for a partner. A line's
// end is the line feed's case; carriage returns are skipped wherever they
// stand.
struct PageScan {
	TextWriter *out;
	PageMode mode;
	bool in_line;			// a line has begun and not ended
	bool skipping;			// after a NUL: dropping bytes up to the line feed
	unsigned char pending_lead;	// the held-back lead byte, or 0
	bool pending_space;		// one space unit of the run is not yet written
};

void start_page_scan(PageScan *scan, PageMode mode, TextWriter *out);
// Converts the bytes [p, end) of a reader's block, in order; with -H and
// -Z in UTF-8 it may write into the block.
void scan_page_block(PageScan *scan, const unsigned char *p, const unsigned char *end);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_page_scan(PageScan *scan);

#endif
