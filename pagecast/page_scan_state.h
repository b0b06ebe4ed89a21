// SPDX-License-Identifier: MIT
// The text page converter's state, which every pass and the line loop
// carry on from one another: one struct, below the scanners that use it.

#ifndef PAGECAST_PAGE_SCAN_STATE_H
#define PAGECAST_PAGE_SCAN_STATE_H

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

#endif
