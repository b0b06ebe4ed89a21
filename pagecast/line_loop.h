// SPDX-License-Identifier: MIT
// The line loop: whole lines in steps of 64 bytes, with no branch on the
// bytes of a line, written once for every form and mode; each form's entry
// points (whole_lines.h) instantiate it.

#ifndef PAGECAST_LINE_LOOP_H
#define PAGECAST_LINE_LOOP_H

#include <algorithm>
#include <cstddef>

#include "pagecast/crlf_runs.h"
#include "pagecast/line_steps.h"
#include "pagecast/lines_in_place.h"
#include "pagecast/page_scan_state.h"

// The lines from p on, flushing between two lines when the output block is
// full, and once more for a line that did not fit behind the lines before
// it. A line that does not fit an empty block goes to the exact pass.
// Behind a line that ends in CR LF the steps run on across lines.
//
// With `in_place` (-H and -Z in UTF-8) a run of lines that end in CR LF is
// converted where it lies, in the reader's block, which is the scan's to
// change, and handed to the writer's converter from there.
template <CpuForm form, PageMode mode, bool in_place>
[[gnu::always_inline]] inline unsigned char *take_lines(PageScan *scan, unsigned char *block_p, const unsigned char *end)
{
	const unsigned char *p = block_p;
	TextWriter *out = scan->out;
	unsigned char *o = room_for(out, 0);
	const unsigned char *full = room_end(out);
	const unsigned char *last_step = full + WRITE_SLACK - LINE_STEP - 6;
	bool crlf = true;
	const unsigned char *look_again = p;	// in place: where a run of such lines may begin
	while (p < end) {
		if (o >= full) {
			commit_written(out, o);
			flush_text_writer(out);
			o = room_for(out, 0);
		}
		if (in_place && crlf && p >= look_again) {
			const unsigned char *plain_end = convert_crlf_lines_in_place<form, mode>(block_p + (p - block_p));
			if (static_cast<std::size_t>(plain_end - p) >= DIRECT_LEAST) {
				commit_written(out, o);
				write_as_utf8(out, p, static_cast<std::size_t>(plain_end - p));
				o = room_for(out, 0);
				p = plain_end;
				continue;
			}
			// Too few to be worth a conversion of their own: the steps
			// take them, converted as they are already, and the lines
			// behind them up to as many bytes again, before the next look.
			look_again = plain_end + std::min(DIRECT_LEAST, static_cast<std::size_t>(end - plain_end));
		}
		if (crlf) {
			const unsigned char *from = p;
			take_crlf_lines<form, mode>(&p, &o, last_step);
			if (p != from)
				continue;
		}
		LineTaken taken = take_line<form, mode>(&p, &o, last_step, &crlf);
		if (taken == LINE_FOR_EXACT_PASS)
			break;
		if (taken == LINE_NEEDS_ROOM) {
			if (o == out->block)
				break;
			commit_written(out, o);
			flush_text_writer(out);
			o = room_for(out, 0);
		}
	}
	commit_written(out, o);
	if (o > full)
		flush_text_writer(out);	// the writer's other calls find the block within its capacity
	return block_p + (p - block_p);
}

#endif
