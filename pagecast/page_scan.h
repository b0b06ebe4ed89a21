// SPDX-License-Identifier: MIT
// The text page converter as one resumable scanner over the input blocks.
// At a line's start the line loop takes every whole line it can; a line
// that it leaves, one across a block's edge among them, goes through the
// exact pass of the mode, and whatever that pass leaves at a block's edge
// is resumed here one character at a time.

#ifndef PAGECAST_PAGE_SCAN_H
#define PAGECAST_PAGE_SCAN_H

#include <cstring>

#include "pagecast/exact_passes.h"
#include "pagecast/page_scan_state.h"
#include "pagecast/whole_lines.h"

void start_page_scan(PageScan *scan, PageMode mode, TextWriter *out);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_page_scan(PageScan *scan);

// The resumption: what a block's first bytes need when the scan's state
// is not empty. These write through the writer, which flushes as it fills.
void begin_line(PageScan *scan);
void end_line(PageScan *scan);
// The byte after a held-back lead byte.
const unsigned char *take_second_byte(PageScan *scan, const unsigned char *p, const unsigned char *end);

// The exact pass of the mode, from a character's start in a line.
template <CharacterModel model, PageMode mode>
inline const unsigned char *take_exactly(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	if (mode == HalfWidthText)
		return to_half_width_spaces<model>(scan, p, end);
	if (mode == WebPage)
		return to_escaped_text<model>(scan, p, end);
	return to_full_width_spaces<model>(scan, p, end);
}

// Converts the bytes [p, end) of a reader's block, in order; with
// `in_place` (-H and -Z with -u) it may write into the block. Made for the
// run's form, the input's model of characters, the mode and the way of
// writing, chosen once (page_dispatch.h). The line loop, whose steps keep
// every byte in its place, takes Shift-JIS.
template <CpuForm form, CharacterModel model, PageMode mode, bool in_place>
void scan_page_block(PageScan *scan, unsigned char *p, unsigned char *end)
{
	while (p < end) {
		if (!scan->in_line) {
			// A line's start: the line loop takes what lines it can, and
			// the line it leaves is begun here.
			if (model == SHIFT_JIS_MODEL) {
				p = take_whole_lines<form, mode, in_place>(scan, p, end);
				if (p == end)
					return;
			}
			if (*p == CR) {	// dropped, so it begins no line
				p++;
				continue;
			}
			begin_line(scan);
		}
		const unsigned char *q;
		if (scan->skipping) {
			const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
			if (lf == nullptr)
				return;
			end_line(scan);
			q = static_cast<const unsigned char *>(lf) + 1;
		} else if (scan->pending_lead != 0) {
			q = take_second_byte(scan, p, end);
		} else {
			q = take_exactly<model, mode>(scan, p, end);
		}
		p += q - p;
	}
}

#endif
