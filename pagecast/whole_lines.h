// SPDX-License-Identifier: MIT
// The line loop: whole lines in steps of 64 bytes, with no branch on the
// bytes of a line. On the page, with -Z and with -H a line's converted
// text is exactly as long as the line (a pair of space units becomes
// 81 40, an odd last unit stays a blank; a full-width space becomes two
// blanks), so a step is one load, a few masks and blends, and one store
// at the same place of the line in the output; with -w a line that holds
// nothing to escape goes out as it stands. Behind a line that ends in
// CR LF the steps run on across lines. With -H and -Z in UTF-8 such lines
// are converted where they lie, in the reader's block, and handed to the
// writer's converter from there.
//
// Space units (ASCII spaces that begin a character, both bytes of a
// full-width space) pair up from each run's start by the same carry
// through a run as the lead bytes do; a run that goes on behind a step
// carries its place's parity into the next.

#ifndef PAGECAST_WHOLE_LINES_H
#define PAGECAST_WHOLE_LINES_H

#include <cstdint>

#include "pagecast/page_scan.h"

// Takes whole lines from a line's start at p for as long as each lies
// wholly in the block and needs nothing of the exact pass: no NUL, no CR
// but the one before its line feed, with -w no <, > or &, and room for it
// in the output block. Returns where it stops: the block's end, or the
// start of the first line that it leaves. With -H and -Z in UTF-8 it
// writes into the block: [p, end) must be writable, as a reader's block
// is, with its slack.
const unsigned char *take_whole_lines(PageScan *scan, const unsigned char *p, const unsigned char *end);

// The forms of a step: AVX2 where the processor has it, SSE2 on x86-64,
// and the portable form, which the tests hold the others to.
enum LineStepForm { PORTABLE_LINE_STEPS, SSE2_LINE_STEPS, AVX2_LINE_STEPS };

bool have_line_step_form(LineStepForm form);	// this build on this processor
const unsigned char *take_whole_lines_with(PageScan *scan, const unsigned char *p, const unsigned char *end,
					   LineStepForm form);

// The masks of the 64 bytes at p (and the byte behind them), bit i for
// byte i: those of -w where `web` says so, else every mask.
struct LineStepMasks {
	std::uint64_t stops;		// LF, CR, NUL, and with -w <, > and &
	std::uint64_t line_feeds;
	std::uint64_t crs;
	std::uint64_t spaces;		// ASCII spaces
	std::uint64_t full_width;	// 81 right before a 40
	std::uint64_t leads;		// lead-byte values
};

LineStepMasks line_step_masks_with(const unsigned char *p, bool web, LineStepForm form);
// The 64 bytes at p to o, with the bytes of each mask set to 81, 40 or a
// blank.
void put_line_step_with(unsigned char *o, const unsigned char *p, std::uint64_t to_lead, std::uint64_t to_trail,
			std::uint64_t to_blank, LineStepForm form);

#endif
