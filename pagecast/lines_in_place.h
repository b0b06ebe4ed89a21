// SPDX-License-Identifier: MIT
// Lines converted where they lie, for -H and -Z in UTF-8.

#ifndef PAGECAST_LINES_IN_PLACE_H
#define PAGECAST_LINES_IN_PLACE_H

#include "pagecast/crlf_runs.h"

// -H and -Z in UTF-8. Lines that end in CR LF and hold no other stop keep
// every byte in its place in -H and -Z, so the loop converts them where
// they lie, in the reader's block, and hands them to the writer's
// converter straight from there, with no copy of their own.
//
// Whether the 64 bytes at p hold nothing but such lines' bytes: no NUL,
// and every CR right before a line feed and every line feed from the
// step's second byte to the byte behind it right behind a CR. A line feed
// at the step's first byte is the step before's to look at.
template <CpuForm form> [[gnu::always_inline]] inline bool only_crlf_lines_step(const unsigned char *p)
{
	return !has_odd_line_byte64<form>(p);
}

// The end of the last line in [from, p), or from: a look back over a part
// of one line.
inline const unsigned char *last_line_end(const unsigned char *from, const unsigned char *p)
{
	while (p > from && p[-1] != LF)
		p--;
	return p;
}

// The fewest bytes of such lines that go to the converter on their own:
// each conversion takes its last bytes one by one, so a few short lines
// between lines of other kinds go with those, through the output block.
constexpr std::size_t DIRECT_LEAST = TEXT_BLOCK_SIZE >= 64 ? TEXT_BLOCK_SIZE / 64 : 1;

// A step's conversion in place; only behind the first step of the lines
// may a run that goes on from the step before mend the byte in front.
template <CpuForm form, PageMode mode, bool behind_first>
[[gnu::always_inline]] inline void convert_in_place(unsigned char *p, const LineStepMasks &m, std::uint64_t text,
						    LineCarry *carry)
{
	StepChanges c;
	if (step_changes<mode, false>(m, text, carry, &c)) {
		put_line_step<form, mode>(p, p, c.to_lead, c.to_trail, c.to_blank);
		if (behind_first)
			mend_lead_in_front<mode, false>(p, true, c);
	}
}

// Converts such lines from the line's start at p where they lie, and
// returns the end of the last of them in a row, or p. The steps go on
// while each holds nothing else; from the first that does, each is looked
// at as the line loop looks at its steps, up to the first byte that such
// lines may not hold. The bytes in front of that byte are converted too,
// the rest of its line among them: up to there the line is divided into
// characters as its exact pass divides it, which makes the same of what
// is converted already (a full-width space stays one, a run of spaces
// keeps its width).
template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline const unsigned char *convert_crlf_lines_in_place(unsigned char *p)
{
	const unsigned char *const from = p;
	LineCarry carry = {0, 0, 0, 0};
	const std::uint64_t all = ~std::uint64_t{0};
	if (*p != LF && only_crlf_lines_step<form>(p)) {	// else an empty line without its CR, or more
		convert_in_place<form, mode, false>(p, line_step_masks<form, mode>(p), all, &carry);
		for (p += LINE_STEP; only_crlf_lines_step<form>(p); p += LINE_STEP)
			convert_in_place<form, mode, true>(p, line_step_masks<form, mode>(p), all, &carry);
	}
	const unsigned char *done = last_line_end(from, p);
	std::uint64_t cr_in_front = p > from && p[-1] == CR;
	for (;; p += LINE_STEP) {
		const LineStepMasks m = line_step_masks<form, mode>(p);
		const std::uint64_t odd = odd_line_bytes(p, m, cr_in_front);
		const std::uint64_t before_odd = (odd & (0 - odd)) - 1;	// all where there is none
		cr_in_front = m.crs >> 63;
		if (p == from)
			convert_in_place<form, mode, false>(p, m, before_odd, &carry);
		else
			convert_in_place<form, mode, true>(p, m, before_odd, &carry);
		const std::uint64_t lines = m.line_feeds & before_odd;
		if (lines != 0)
			done = p + LINE_STEP - __builtin_clzll(lines);
		if (odd != 0)
			return done;
	}
}

#endif
