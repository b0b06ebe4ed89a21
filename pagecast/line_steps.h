// SPDX-License-Identifier: MIT
// A line taken in steps of 64 bytes: each step converted with no branch
// on its bytes, and the step that meets the line's end taking the CR LF
// there.

#ifndef PAGECAST_LINE_STEPS_H
#define PAGECAST_LINE_STEPS_H

#include "pagecast/space_pairing.h"

enum LineTaken { LINE_TAKEN, LINE_GOES_ON, LINE_FOR_EXACT_PASS, LINE_NEEDS_ROOM };

// One step of a line: its conversion, and where it meets the line's end
// the CR LF there. Returns whether the line goes on behind the step, ends
// in it (LINE_TAKEN, with *at_p and *at_o moved behind the line and *crlf
// set), or is the exact pass's.
template <CpuForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline LineTaken line_step(const unsigned char *p, unsigned char *o, LineCarry *carry,
						  const unsigned char **at_p, unsigned char **at_o, bool *crlf)
{
	const LineStepMasks m = line_step_masks<form, mode>(p);
	const std::uint64_t text = (m.stops - 1) & ~m.stops;	// the bytes in front of the first stop
	convert_step<form, mode, first>(p, o, m, text, carry);
	if (m.stops == 0)
		return LINE_GOES_ON;
	// The line ends at its first stop when that is a line feed or a CR
	// right before one; any other stop is the exact pass's.
	const std::size_t k = static_cast<std::size_t>(__builtin_ctzll(m.stops));
	const std::size_t cr = p[k] == CR;
	if (p[k + cr] != LF)
		return LINE_FOR_EXACT_PASS;
	o[k] = CR;
	o[k + 1] = LF;
	*at_p = p + k + cr + 1;
	*at_o = o + k + 2;
	*crlf = cr != 0;
	return LINE_TAKEN;
}

// One line from its start at *at_p into the output at *at_o, each moved
// behind the line when it is taken; *crlf says whether it ended in CR LF.
// A step begins only at or below `last_step`, so that it and the line's
// end fit the writer's slack.
template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline LineTaken take_line(const unsigned char **at_p, unsigned char **at_o,
						  const unsigned char *last_step, bool *crlf)
{
	const unsigned char *p = *at_p;
	unsigned char *o = *at_o;
	if (mode == HtmlPage) {
		std::memcpy(o, "<br>", 4);
		o += 4;
	}
	if (o > last_step)
		return LINE_NEEDS_ROOM;
	LineCarry carry;
	LineTaken taken = line_step<form, mode, true>(p, o, &carry, at_p, at_o, crlf);
	while (taken == LINE_GOES_ON) {
		p += LINE_STEP;
		o += LINE_STEP;
		if (o > last_step)
			return LINE_NEEDS_ROOM;
		taken = line_step<form, mode, false>(p, o, &carry, at_p, at_o, crlf);
	}
	return taken;
}
#endif
