// SPDX-License-Identifier: MIT
// The conversion of a line step's spaces, from its masks: the pairing of
// space units on the page and with -Z, the blanks of -H, and what a step
// hands to the next step of the same line.
//
// Space units (ASCII spaces that begin a character, both bytes of a
// full-width space) pair up from each run's start by the same carry
// through a run as the lead bytes do; a run that goes on behind a step
// carries its place's parity into the next.

#ifndef PAGECAST_SPACE_PAIRING_H
#define PAGECAST_SPACE_PAIRING_H

#include <cstdint>
#include <cstring>

#include "pagecast/line_step_masks.h"

constexpr std::uint64_t EVEN_PLACES = 0x5555555555555555u;

// What a step hands to the next step of the same line, each 0 or 1: its
// first byte is a second byte; it is the 40 of a full-width space; the
// byte in front of it was a space unit; and that unit stood at an odd
// place of its run, so that a unit here stands at an even one.
struct LineCarry {
	std::uint64_t second;
	std::uint64_t trail;
	std::uint64_t in_run;
	std::uint64_t even_place;
};

// Which bytes of a step become 81, 40 or a blank, and whether the byte in
// front of the step becomes 81 after all (see full_width_changes).
struct StepChanges {
	std::uint64_t to_lead;
	std::uint64_t to_trail;
	std::uint64_t to_blank;
	std::uint64_t lead_in_front;
};

// The page and -Z. A run of space units pairs up from its start: a unit
// at an even place in its run becomes 81 when another unit follows it and
// a blank when it is the run's last, a unit at an odd place becomes 40.
// The run's places come from the same carry as the lead bytes': adding a
// run's start bit clears the run, so what it clears of the units are the
// runs that start at an even place. A unit at an even place at the step's
// end is taken for the run's last; where the run goes on into the next
// step, that step turns the blank in front of it into 81. The first step
// of a line has nothing carried in.
template <bool first>
[[gnu::always_inline]] inline StepChanges full_width_changes(LineStepMasks m, std::uint64_t text, LineCarry *carry)
{
	const std::uint64_t second = first ? 0 : carry->second;
	const std::uint64_t begins = character_begins(m.leads, second != 0);
	const std::uint64_t seconds = begins << 1 | second;
	const std::uint64_t full_width = m.full_width & begins;
	const std::uint64_t units =
	    ((m.spaces & ~seconds) | full_width | full_width << 1 | (first ? 0 : carry->trail)) & text;
	const std::uint64_t starts = units & ~(units << 1 | (first ? 0 : carry->in_run));
	const std::uint64_t even_starts = (starts & EVEN_PLACES) | (first ? 0 : units & carry->even_place);
	const std::uint64_t even_runs = units & ~(units + even_starts);
	const std::uint64_t odd = (even_runs & ~EVEN_PLACES) | (units & ~even_runs & EVEN_PLACES);
	const std::uint64_t even = units & ~odd;
	const std::uint64_t followed = units >> 1;
	const std::uint64_t lead_in_front = first ? 0 : units & carry->in_run & ~carry->even_place & 1;
	carry->second = begins >> 63;
	carry->trail = full_width >> 63;
	carry->in_run = units >> 63;
	carry->even_place = odd >> 63;
	return {even & followed, odd, even & ~followed, lead_in_front};
}

// -H: both bytes of every full-width space become blanks.
template <bool first>
[[gnu::always_inline]] inline StepChanges half_width_changes(LineStepMasks m, std::uint64_t text, LineCarry *carry)
{
	const std::uint64_t begins = character_begins(m.leads, !first && carry->second != 0);
	const std::uint64_t full_width = m.full_width & begins;
	const std::uint64_t blanks = (full_width | full_width << 1 | (first ? 0 : carry->trail)) & text;
	carry->second = begins >> 63;
	carry->trail = full_width >> 63;
	return {0, 0, blanks, 0};
}

// What a step changes, the step's bytes in `text` counted as the line's;
// false where it changes nothing. A step with no space unit, as most of a
// text's prose is, is then copied; only the character starts go on.
template <PageMode mode, bool first>
[[gnu::always_inline]] inline bool step_changes(const LineStepMasks &m, std::uint64_t text, LineCarry *carry,
						StepChanges *c)
{
	if (mode == WebPage)
		return false;
	const std::uint64_t spaces = mode == HalfWidthText ? 0 : m.spaces;
	if ((spaces | m.full_width | (first ? 0 : carry->trail)) == 0) {
		carry->second = character_begins(m.leads, !first && carry->second != 0) >> 63;
		carry->trail = 0;
		carry->in_run = 0;
		carry->even_place = 0;
		return false;
	}
	*c = mode == HalfWidthText ? half_width_changes<first>(m, text, carry) : full_width_changes<first>(m, text, carry);
	return true;
}

// The 64 bytes at p to o with the changes applied to them, or copied as
// they are.
template <CpuForm form, PageMode mode>
[[gnu::always_inline]] inline void put_changes(unsigned char *o, const unsigned char *p, bool changes,
					       const StepChanges &c)
{
	if (changes)
		put_line_step<form, mode>(o, p, c.to_lead, c.to_trail, c.to_blank);
	else
		std::memcpy(o, p, LINE_STEP);
}

// A run that went on from the step before turns the blank in front of the
// step into 81.
template <PageMode mode, bool first>
[[gnu::always_inline]] inline void mend_lead_in_front(unsigned char *o, bool changes, const StepChanges &c)
{
	if (!first && changes && mode != HalfWidthText)
		o[-1] = static_cast<unsigned char>(o[-1] ^ ((SPACE ^ FULL_WIDTH_SPACE_LEAD) & (0 - c.lead_in_front)));
}

// One step's conversion written to o, the step's bytes in `text` counted
// as the line's.
template <CpuForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline void convert_step(const unsigned char *p, unsigned char *o, const LineStepMasks &m,
						std::uint64_t text, LineCarry *carry)
{
	StepChanges c;
	const bool changes = step_changes<mode, first>(m, text, carry, &c);
	put_changes<form, mode>(o, p, changes, c);
	mend_lead_in_front<mode, first>(o, changes, c);
}

#endif
