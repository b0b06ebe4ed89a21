// SPDX-License-Identifier: MIT
// The definitions of a form's entry points of the line loop, for the file
// that compiles the form: ATTRIBUTES are those its functions need.

#ifndef PAGECAST_WHOLE_LINES_ENTRIES_H
#define PAGECAST_WHOLE_LINES_ENTRIES_H

#include "pagecast/line_loop.h"
#include "pagecast/whole_lines.h"

// Defines one form's explicit specializations of the templates that whole_lines.h declares, each a
// thin call into the line loop's own templates. The file that expands WHOLE_LINES_ENTRIES thus
// picks the form and the attributes its code is compiled with. A full specialization is an
// ordinary function, not an inline one, so each form must be expanded in exactly one source file,
// or the link finds it defined twice.
#define WHOLE_LINES_ENTRY(form, mode, in_place, ATTRIBUTES)                                                         \
	template <>                                                                                                 \
	ATTRIBUTES unsigned char *take_whole_lines<form, mode, in_place>(PageScan * scan, unsigned char *p,         \
									 const unsigned char *end)                  \
	{                                                                                                           \
		return take_lines<form, mode, in_place>(scan, p, end);                                             \
	}

// The list must match WHOLE_LINES_OF_FORM in whole_lines.h: an entry declared there but left out
// here fails at link time once it is called. Only HalfWidthText and FullWidthText get an in_place
// variant. ATTRIBUTES is expanded before it is handed on to WHOLE_LINES_ENTRY, so a comma outside
// parentheses, as in [[a, b]], would split into an extra macro argument; write separate brackets,
// as AVX2_ENTRY does.
#define WHOLE_LINES_ENTRIES(form, ATTRIBUTES)                                                                       \
	WHOLE_LINES_ENTRY(form, HtmlPage, false, ATTRIBUTES)                                                        \
	WHOLE_LINES_ENTRY(form, HalfWidthText, false, ATTRIBUTES)                                                   \
	WHOLE_LINES_ENTRY(form, HalfWidthText, true, ATTRIBUTES)                                                    \
	WHOLE_LINES_ENTRY(form, FullWidthText, false, ATTRIBUTES)                                                   \
	WHOLE_LINES_ENTRY(form, FullWidthText, true, ATTRIBUTES)                                                    \
	WHOLE_LINES_ENTRY(form, WebPage, false, ATTRIBUTES)                                                         \
	template <> ATTRIBUTES LineStepMasks line_step_masks_of<form>(const unsigned char *p, bool web)             \
	{                                                                                                           \
		return web ? line_step_masks<form, WebPage>(p) : line_step_masks<form, FullWidthText>(p);           \
	}                                                                                                           \
	template <>                                                                                                 \
	ATTRIBUTES void put_line_step_of<form>(unsigned char *o, const unsigned char *p, std::uint64_t to_lead,     \
					       std::uint64_t to_trail, std::uint64_t to_blank)                      \
	{                                                                                                           \
		put_line_step<form, HtmlPage>(o, p, to_lead, to_trail, to_blank);                                   \
	}

#endif
