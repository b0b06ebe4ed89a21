// SPDX-License-Identifier: MIT
// The text page converter as one resumable scanner over the input blocks.
// Each mode has one wide pass, which copies ordinary bytes straight from
// the input block to the output block a step at a time and looks only at
// the bytes that may need something: spaces, the 40 of a full-width
// space, line ends and NUL. Characters are walked in Shift-JIS terms, so
// the second byte of a double-byte character is never taken for a space,
// and every character keeps its byte positions.

#ifndef PAGECAST_SPACE_CONVERSION_H
#define PAGECAST_SPACE_CONVERSION_H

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
// Converts the bytes [p, end) of a reader's block, in order.
void scan_page_block(PageScan *scan, const unsigned char *p, const unsigned char *end);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_page_scan(PageScan *scan);

// -H: every full-width space becomes two ASCII spaces. Takes bytes of a
// reader's block from a character's start at p, in a line and with no lead
// byte held, and returns where the scan goes on: at the block's end, or
// where the resumption takes over.
const unsigned char *to_half_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end);

// The page and -Z: each run of spaces, where a full-width space is two
// units and an ASCII space one, becomes as many full-width spaces as it has
// pairs of units, then one ASCII space when their number is odd. Takes
// bytes as to_half_width_spaces does, a unit of a run waiting or not.
const unsigned char *to_full_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end);

#endif
