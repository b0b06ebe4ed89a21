// SPDX-License-Identifier: MIT

#include "pagecast/exact_passes.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/character_model.h"

namespace {


// A run's piece of one step goes out as one copy of these.
const unsigned char FULL_WIDTH_SPACES[STEP] = {
    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40,
    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40};
const unsigned char ASCII_SPACES[STEP] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The wide passes. Each step copies STEP bytes of the input to the output
// block and finds, in the same step, the bytes among them that need a
// look; ordinary bytes are thus written where they were read, and only the
// bytes up to the first such byte are kept. The bytes of the block from
// the output pointer o on are scratch: the next step writes over them.
//
// A step always runs: the reader's slack makes STEP bytes readable from
// any place up to the block's end, where the stop byte is the first byte
// that needs a look. And a step always has room: it begins with the block
// below its capacity, and writes at most three STEPs past that place (a
// copy, a run's piece behind it, and a piece of full-width spaces behind
// an odd unit), less than the writer's slack.
//
// A pass stops behind its line's end, at the block's end, or where the
// byte-by-byte resumption has to take over: a CR between a lead byte and its second byte, or a
// lead byte that may begin a full-width space whose second byte is not
// here yet. A lead byte that ends the block and begins a character is held
// back in the scan's state, since the next block shows what it begins; the
// pass takes it back out of the output. That is safe because a flush,
// which comes before a step, first steps back over such a byte, so it is
// copied again behind the flush and never flushed before its second byte.

// What a pass keeps for its whole length, in locals: a store through the
// output pointer may alias anything the scan points to, so nothing is
// read back through `scan` between two steps.
struct Pass {
	PageScan *scan;
	TextWriter *out;
	const unsigned char *limit;	// the block's capacity: a step begins below it
	const unsigned char *first;	// a character begins here; nothing before it is looked at
	const unsigned char *end;
};

// The entities of the bytes that are escaped, each as one fixed copy.
const unsigned char LESS_THAN[8] = {'&', 'l', 't', ';'};
const unsigned char GREATER_THAN[8] = {'&', 'g', 't', ';'};
const unsigned char AMPERSAND[8] = {'&', 'a', 'm', 'p', ';'};

// Where a pass stands: its input and output pointers. Where the pass
// stops, o is null and p is where the scan goes on.
struct PassAt {
	const unsigned char *p;
	unsigned char *o;
};

Pass start_pass(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	TextWriter *out = scan->out;
	return {scan, out, room_end(out), p, end};
}

// Before a step: flushes when the block is at or past its capacity,
// stepping back over a lead byte at its end that begins a character.
[[gnu::always_inline]] inline PassAt room_for_step(Pass pass, PassAt at)
{
	if (at.o < pass.limit)
		return at;
	std::size_t back = ends_in_open_lead(pass.first, at.p) ? 1 : 0;
	commit_written(pass.out, at.o - back);
	flush_text_writer(pass.out);
	return {at.p - back, room_for(pass.out, 0)};
}

// After the last step: the output pointer goes back into the writer, and
// a block left past its capacity goes out now, so that the writer's other
// calls find it within. Returns where the scan goes on.
const unsigned char *end_pass(Pass pass, PassAt at)
{
	commit_written(pass.out, at.o);
	if (at.o > room_end(pass.out))
		flush_text_writer(pass.out);
	return at.p;
}

// The stops: each puts the state in the scan and ends the pass.

// A lead byte that is not followed by its second byte here waits for the
// next block, or for the byte behind a CR; the pass takes it back out of
// the output.
PassAt hold_lead(Pass pass, PassAt at, unsigned char lead)
{
	pass.scan->pending_lead = lead;
	return {end_pass(pass, {at.p, at.o - 1}), nullptr};
}

// A run that may go on behind the block's end, or behind a CR inside a
// full-width space, waits with its odd unit; a lead byte at p that may
// begin the full-width space waits too.
PassAt hold_run(Pass pass, PassAt at)
{
	pass.scan->pending_space = true;
	if (at.p < pass.end) {
		pass.scan->pending_lead = *at.p;
		at.p++;
	}
	return {end_pass(pass, at), nullptr};
}

PassAt stop_at_block_end(Pass pass, PassAt at)
{
	if (ends_in_open_lead(pass.first, at.p))
		return hold_lead(pass, at, at.p[-1]);
	return {end_pass(pass, at), nullptr};
}

// A CR, LF or NUL at p, or the stop byte at the block's end, that a step
// found with no space unit waiting. Returns where the pass goes on; a line
// feed ends the pass behind it.
[[gnu::always_inline]] inline PassAt take_line_byte(Pass pass, PassAt at)
{
	const unsigned char *p = at.p;
	unsigned char *o = at.o;
	if (*p == CR) {
		if (ends_in_open_lead(pass.first, p))
			return hold_lead(pass, {p + 1, o}, p[-1]);	// the resumption takes the byte behind the CR
		if (p[1] != LF)
			return {p + 1, o};	// a lone CR is dropped
		p++;			// CR LF, the usual line end
	} else if (*p == 0 && p < pass.end) {
		// A NUL: the line's text ends here; the rest up to the line feed
		// goes.
		const void *lf = std::memchr(p, LF, static_cast<std::size_t>(pass.end - p));
		if (lf == nullptr) {
			pass.scan->skipping = true;
			return {end_pass(pass, {pass.end, o}), nullptr};
		}
		p = static_cast<const unsigned char *>(lf);
	}
	if (*p != LF)
		return stop_at_block_end(pass, at);
	// The line ends: the scan begins the next one, and the line loop may
	// take it.
	o[0] = CR;
	o[1] = LF;
	pass.scan->in_line = false;
	return {end_pass(pass, {p + 1, o + 2}), nullptr};
}

// Any other byte that a step found: a control byte, a tab say, copied as
// it is, or CR, LF, NUL or the stop byte.
[[gnu::always_inline]] inline PassAt take_control_byte(Pass pass, PassAt at)
{
	const unsigned char b = *at.p;
	if (b != CR && b != LF && b != 0)
		return {at.p + 1, at.o + 1};
	return take_line_byte(pass, at);
}

// The page and -Z, after an odd unit of a run: full-width spaces carry the
// run on and leave the unit waiting, a space pairs with it, a lone CR is
// dropped, and anything else ends the run behind it.
[[gnu::always_inline]] inline PassAt continue_run(Pass pass, PassAt at)
{
	for (;;) {
		const unsigned char *p = at.p;
		if (p[0] == FULL_WIDTH_SPACE_LEAD && p[1] == FULL_WIDTH_SPACE_TRAIL) {
			std::size_t n = low_ones(pairs32(p, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL)) / 2;
			std::memcpy(at.o, FULL_WIDTH_SPACES, STEP);
			at = room_for_step(pass, {p + 2 * n, at.o + 2 * n});
			continue;
		}
		if (p[0] == SPACE) {
			std::memcpy(at.o, FULL_WIDTH_SPACES, 2);
			return {p + 1, at.o + 2};
		}
		if (p[0] == CR && p[1] != LF) {
			at.p++;
			continue;
		}
		if (p == pass.end || (p[0] == FULL_WIDTH_SPACE_LEAD && (p + 1 == pass.end || p[1] == CR)))
			return hold_run(pass, at);
		*at.o = SPACE;
		return {p, at.o + 1};
	}
}

// Steps on from `at`, copying as it goes, to the first byte that is at
// most `low`, or a or b, or with `amp` an &: the next byte that needs a
// look.
template <bool amp = false>
[[gnu::always_inline]] inline PassAt next_byte_to_look_at(Pass pass, PassAt at, unsigned char low, unsigned char a,
							unsigned char b)
{
	for (;;) {
		at = room_for_step(pass, at);
		unsigned mask = copy32_and_find(at.p, at.o, low, a, b);
		if (amp)
			mask |= equal32(at.p, '&');
		if (mask != 0) {
			std::size_t k = lowest_bit(mask);
			return {at.p + k, at.o + k};
		}
		at.p += STEP;
		at.o += STEP;
	}
}

} // namespace

const unsigned char *to_half_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	for (;;) {
		at = next_byte_to_look_at(pass, at, CR, FULL_WIDTH_SPACE_TRAIL, FULL_WIDTH_SPACE_TRAIL);
		unsigned char b = *at.p;
		if (b == FULL_WIDTH_SPACE_TRAIL) {
			if (at.p > pass.first && at.p[-1] == FULL_WIDTH_SPACE_LEAD &&
			    !ends_in_open_lead(pass.first, at.p - 1)) {
				// Full-width spaces from the 81 in front on, two ASCII
				// spaces each, as many as a step holds at a time.
				at = {at.p - 1, at.o - 1};
				std::size_t n;
				do {
					n = low_ones(pairs32(at.p, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL)) / 2;
					std::memcpy(at.o, ASCII_SPACES, STEP);
					at = room_for_step(pass, {at.p + 2 * n, at.o + 2 * n});
				} while (n == STEP / 2);
			} else {
				at.p++;	// the 40 of another character, or an @
				at.o++;
			}
			continue;
		}
		at = take_control_byte(pass, at);
		if (at.o == nullptr)
			return at.p;
	}
}

const unsigned char *to_full_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	if (scan->pending_space) {
		scan->pending_space = false;
		at = continue_run(pass, at);
		if (at.o == nullptr)
			return at.p;
	}
	for (;;) {
		// The bytes a step looks at: spaces, and every byte below them,
		// CR, LF and NUL among them.
		at = next_byte_to_look_at(pass, at, SPACE, SPACE, SPACE);
		unsigned char b = *at.p;
		if (b == SPACE) {
			if (ends_in_open_lead(pass.first, at.p)) {
				at.p++;	// the second byte of a character
				at.o++;
				continue;
			}
			// Spaces from here on, as many as the step holds: a full-width
			// space for each pair, and an odd one waits.
			std::size_t n = low_ones(equal32(at.p, SPACE));
			std::memcpy(at.o, FULL_WIDTH_SPACES, STEP);
			at.p += n;
			at.o += n & ~std::size_t{1};
			if (n % 2 == 1)
				at = continue_run(pass, at);
		} else {
			at = take_control_byte(pass, at);
		}
		if (at.o == nullptr)
			return at.p;
	}
}

const unsigned char *to_escaped_text(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	for (;;) {
		// The bytes a step looks at: CR and every byte below it, <, > and
		// &.
		at = next_byte_to_look_at<true>(pass, at, CR, '<', '>');
		unsigned char b = *at.p;
		if (b == '<' || b == '>' || b == '&') {
			const unsigned char *entity = b == '<' ? LESS_THAN : b == '>' ? GREATER_THAN : AMPERSAND;
			std::memcpy(at.o, entity, sizeof LESS_THAN);
			at.p++;
			at.o += b == '&' ? 5 : 4;
		} else {
			at = take_control_byte(pass, at);
		}
		if (at.o == nullptr)
			return at.p;
	}
}
