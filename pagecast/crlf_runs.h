// SPDX-License-Identifier: MIT
// Runs of lines that end in CR LF, converted step after step across
// their line ends.

#ifndef PAGECAST_CRLF_RUNS_H
#define PAGECAST_CRLF_RUNS_H

#include "pagecast/space_pairing.h"

// The bytes of the step at p that a run of lines ending in CR LF may not
// hold: any stop but a CR right before a line feed and that line feed, the
// CR in front of the step counted (bit 0 of cr_in_front).
[[gnu::always_inline]] inline std::uint64_t odd_line_bytes(const unsigned char *p, const LineStepMasks &m,
							   std::uint64_t cr_in_front)
{
	const std::uint64_t lf_behind = p[LINE_STEP] == LF;
	const std::uint64_t lf = m.line_feeds, cr = m.crs;
	return (m.stops & ~lf & ~cr) | (cr & ~(lf >> 1 | lf_behind << 63)) | (lf & ~(cr << 1 | cr_in_front));
}

// Lines that end in CR LF: with -H, -Z and -w the output is exactly as
// long as the input, line ends and all, and on the page longer only by the
// "<br>" behind each line feed. The carries of a step are right across a
// line's end too (CR and LF begin no double-byte character and are no
// space units), so the steps run on from line to line: a step is
// converted once, and on the page each line begun in it is copied from
// there 4 bytes further on than the line before it. They stop at a step that holds anything else (a line feed without
// its CR, a lone CR, NUL or the stop byte, with -w a byte to escape) or
// that would leave the slack, and return at the start of the line where
// they stopped, which the line loop takes on.
template <CpuForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline bool crlf_step(const unsigned char *p, unsigned char **at_step, unsigned char *step,
					     LineCarry *carry, std::uint64_t *cr_in_front, const unsigned char **at_p,
					     unsigned char **at_o)
{
	unsigned char *o = *at_step;
	const LineStepMasks m = line_step_masks<form, mode>(p);
	// The step's bytes in front of its first odd byte come out right
	// whatever stands behind it.
	StepChanges c;
	const bool changes = step_changes<mode, first>(m, ~std::uint64_t{0}, carry, &c);
	// On the page the step is converted once into `step`, and each line
	// goes out from there.
	put_changes<form, mode>(mode == HtmlPage ? step : o, p, changes, c);
	if (mode == HtmlPage)
		std::memcpy(o, step, LINE_STEP);
	mend_lead_in_front<mode, first>(o, changes, c);
	const std::uint64_t lf = m.line_feeds;
	const std::uint64_t odd = odd_line_bytes(p, m, first ? 0 : *cr_in_front);
	*cr_in_front = m.crs >> 63;
	// Done up to the start of the line that holds the first odd byte, or
	// up to the last line's start in the step.
	const std::uint64_t done = odd != 0 ? lf & ((odd & (0 - odd)) - 1) : lf;
	if (mode == HtmlPage) {
		for (std::uint64_t ends = done; ends != 0; ends &= ends - 1) {
			const std::size_t start = static_cast<std::size_t>(__builtin_ctzll(ends)) + 1;
			std::memcpy(o + start, "<br>", 4);
			*at_p = p + start;
			*at_o = o + start;
			o += 4;
			std::memcpy(o + start, step + start, LINE_STEP);
		}
	} else if (done != 0) {
		const std::size_t start = 64 - static_cast<std::size_t>(__builtin_clzll(done));
		*at_p = p + start;
		*at_o = o + start;
	}
	*at_step = o + LINE_STEP;
	return odd == 0;
}

// A step begins only at or below `last_step`, so that it and what it
// writes behind it fit the slack: on the page each of up to 32 lines in a
// step adds a "<br>", and the last line's copy runs a step on.
template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline void take_crlf_lines(const unsigned char **at_p, unsigned char **at_o,
						   const unsigned char *last_step)
{
	const unsigned char *p = *at_p;
	unsigned char *o = *at_o;
	if (mode == HtmlPage) {
		last_step -= 4 * LINE_STEP / 2 + LINE_STEP + 4;
		std::memcpy(o, "<br>", 4);	// the first line's
		o += 4;
	}
	// The page's converted step, and behind it what a line's copy from
	// there takes along, which the next line's writes over.
	alignas(32) unsigned char step[2 * LINE_STEP];
	if (mode == HtmlPage)
		std::memset(step + LINE_STEP, 0, LINE_STEP);
	LineCarry carry;
	std::uint64_t cr_in_front;	// bit 0: the byte in front of the step is a CR
	if (o > last_step || !crlf_step<form, mode, true>(p, &o, step, &carry, &cr_in_front, at_p, at_o))
		return;
	for (;;) {
		p += LINE_STEP;
		if (o > last_step || !crlf_step<form, mode, false>(p, &o, step, &carry, &cr_in_front, at_p, at_o))
			return;
	}
}

#endif
