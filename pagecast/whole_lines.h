// SPDX-License-Identifier: MIT
// The line loop's entry points, one for each form, mode and way of
// writing. On the page, with -Z and with -H a line's converted text is
// exactly as long as the line (a pair of space units becomes 81 40, an odd
// last unit stays a blank; a full-width space becomes two blanks), so a
// step is one load, a few masks and blends, and one store at the same
// place of the line in the output; with -w a line that holds nothing to
// escape goes out as it stands. Behind a line that ends in CR LF the steps
// run on across lines. With -H and -Z in UTF-8 such lines are converted
// where they lie, in the reader's block, and handed to the writer's
// converter from there.

#ifndef PAGECAST_WHOLE_LINES_H
#define PAGECAST_WHOLE_LINES_H

#include <cstdint>

#include "common/cpu_form.h"
#include "pagecast/line_step_masks.h"
#include "pagecast/page_scan_state.h"

// Takes whole lines from a line's start at p for as long as each lies
// wholly in the block and needs nothing of the exact pass: no NUL, no CR
// but the one before its line feed, with -w no <, > or &, and room for it
// in the output block. Returns where it stops: the block's end, or the
// start of the first line that it leaves. With `in_place` (-H and -Z in
// UTF-8) it writes into the block: [p, end) must be writable, as a
// reader's block is, with its slack.
template <CpuForm form, PageMode mode, bool in_place>
unsigned char *take_whole_lines(PageScan *scan, unsigned char *p, const unsigned char *end);

// The masks and the blended store of a step, for the tests that hold the
// forms to one another: those of -w where `web` says so, else every mask.
template <CpuForm form> LineStepMasks line_step_masks_of(const unsigned char *p, bool web);
template <CpuForm form>
void put_line_step_of(unsigned char *o, const unsigned char *p, std::uint64_t to_lead, std::uint64_t to_trail,
		      std::uint64_t to_blank);

// Each form's entry points, defined where the form is compiled
// (whole_lines.cpp, whole_lines_avx2.cpp).
#define WHOLE_LINES_OF_FORM(form)                                                                                   \
	template <> unsigned char *take_whole_lines<form, HtmlPage, false>(PageScan *, unsigned char *,             \
									      const unsigned char *);               \
	template <> unsigned char *take_whole_lines<form, HalfWidthText, false>(PageScan *, unsigned char *,        \
									       const unsigned char *);              \
	template <> unsigned char *take_whole_lines<form, HalfWidthText, true>(PageScan *, unsigned char *,         \
									      const unsigned char *);               \
	template <> unsigned char *take_whole_lines<form, FullWidthText, false>(PageScan *, unsigned char *,        \
									       const unsigned char *);              \
	template <> unsigned char *take_whole_lines<form, FullWidthText, true>(PageScan *, unsigned char *,         \
									      const unsigned char *);               \
	template <> unsigned char *take_whole_lines<form, WebPage, false>(PageScan *, unsigned char *,              \
									     const unsigned char *);                \
	template <> LineStepMasks line_step_masks_of<form>(const unsigned char *, bool);                            \
	template <>                                                                                                 \
	void put_line_step_of<form>(unsigned char *, const unsigned char *, std::uint64_t, std::uint64_t,          \
				    std::uint64_t);
WHOLE_LINES_OF_FORM(PORTABLE_FORM)
#ifdef SJISCAST_HAVE_SSE2
WHOLE_LINES_OF_FORM(SSE2_FORM)
#endif
#ifdef SJISCAST_HAVE_AVX2
WHOLE_LINES_OF_FORM(AVX2_FORM)
#endif
#undef WHOLE_LINES_OF_FORM

#endif
