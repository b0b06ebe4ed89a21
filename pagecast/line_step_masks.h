// SPDX-License-Identifier: MIT
// The masks of a line step of 64 bytes (and the byte behind them), and
// its blended store, written once over the form's vector operations
// (common/step_ops.h). Bit i stands for byte i.

#ifndef PAGECAST_LINE_STEP_MASKS_H
#define PAGECAST_LINE_STEP_MASKS_H

#include <cstdint>

#include "common/character_model.h"
#include "common/text_stream.h"
#include "pagecast/options.h"

constexpr std::size_t LINE_STEP = WIDE_STEP;

// Those of -w where the mode is the page for today's browsers, else every
// mask.
struct LineStepMasks {
	std::uint64_t stops;		// LF, CR, NUL, and with -w <, > and &
	std::uint64_t line_feeds;
	std::uint64_t crs;
	std::uint64_t spaces;		// ASCII spaces
	std::uint64_t full_width;	// 81 right before a 40
	std::uint64_t leads;		// lead-byte values
};

template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline LineStepMasks line_step_masks(const unsigned char *p)
{
	LineStepMasks m = {0, 0, 0, 0, 0, 0};
	m.line_feeds = equal64<form>(p, LF);
	m.crs = equal64<form>(p, CR);
	// Where nothing else is looked at, the stops come in one mask of their
	// own; else from the masks that the step needs anyway.
	m.stops = mode == WebPage ? line_stops64<form>(p, true) : m.line_feeds | m.crs | equal64<form>(p, 0);
	if (mode != WebPage) {
		m.spaces = equal64<form>(p, SPACE);
		m.full_width = full_width_space_leads64<form>(p);
		m.leads = lead_values64<form>(p);
	}
	return m;
}

// The 64 bytes at p to o, with the bytes of each mask set to 81, 40 or a
// blank; -H makes only blanks.
template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline void put_line_step(unsigned char *o, const unsigned char *p, std::uint64_t to_lead,
						 std::uint64_t to_trail, std::uint64_t to_blank)
{
	if (mode == HalfWidthText)
		blend1_64<form>(o, p, to_blank, SPACE);
	else
		blend3_64<form>(o, p, to_lead, FULL_WIDTH_SPACE_LEAD, to_trail, FULL_WIDTH_SPACE_TRAIL, to_blank, SPACE);
}

#endif
