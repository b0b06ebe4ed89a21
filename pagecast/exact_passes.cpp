// SPDX-License-Identifier: MIT

#include "pagecast/exact_passes.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/character_model.h"

namespace {


// A run's piece of one step goes out as one copy of these: in Shift-JIS
// sixteen full-width spaces, in UTF-8 sixteen ideographic spaces.
const unsigned char FULL_WIDTH_SPACES[STEP] = {
    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40,
    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40};
const unsigned char IDEOGRAPHIC_SPACES[3 * STEP / 2] = {
    0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3,
    0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80,
    0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80, 0xE3, 0x80, 0x80};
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
// an odd unit; in UTF-8, whose ideographic spaces take three bytes for two
// units, up to 32 + 48 + 48 bytes), within the writer's slack.
//
// A pass stops behind its line's end, at the block's end, or where the
// byte-by-byte resumption has to take over: a CR between a lead byte and its second byte, or a
// lead byte that may begin a full-width space whose second byte is not
// here yet. A lead byte that ends the block and begins a character is held
// back in the scan's state, since the next block shows what it begins; the
// pass takes it back out of the output. That is safe because a flush,
// which comes before a step, first steps back over such a byte, so it is
// copied again behind the flush and never flushed before its second byte.

// What a model's space units are to the passes.

// The bytes of one full-width space, and a row of them to copy from.
template <CharacterModel model> constexpr std::size_t FULL_WIDTH_BYTES = model == UTF8_MODEL ? 3 : 2;
template <CharacterModel model> inline const unsigned char *full_width_spaces()
{
	return model == UTF8_MODEL ? IDEOGRAPHIC_SPACES : FULL_WIDTH_SPACES;
}

template <CharacterModel model> inline bool full_width_space_at(const unsigned char *p)
{
	return model == UTF8_MODEL ? is_ideographic_space(p) : is_full_width_space(p);
}

// How many full-width spaces follow one another from p on, at most as
// many as a step holds; the first is one.
template <CharacterModel model> inline std::size_t full_width_run(const unsigned char *p)
{
	if (model == SHIFT_JIS_MODEL)
		return low_ones(pairs32(p, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL)) / 2;
	std::size_t n = 1;
	while (n < STEP / 2 && is_ideographic_space(p + 3 * n))
		n++;
	return n;
}

// The ideographic spaces' first bytes among the STEP bytes at p.
inline unsigned ideographic_spaces32(const unsigned char *p)
{
	return equal32(p, IDEOGRAPHIC_SPACE[0]) & equal32(p + 1, IDEOGRAPHIC_SPACE[1]) & equal32(p + 2, IDEOGRAPHIC_SPACE[2]);
}

// Whether the byte at `at` is inside a character begun in front of it, a
// character beginning at `first`: the second byte of a double-byte
// character in Shift-JIS; never in UTF-8 at a byte a pass looks at, all of
// them ASCII.
template <CharacterModel model> inline bool inside_character(const unsigned char *first, const unsigned char *at)
{
	return model == SHIFT_JIS_MODEL && ends_in_open_lead(first, at);
}

// Whether the byte at p may begin a full-width space that the block's end
// or a CR cuts, for the resumption to tell: never in UTF-8, where no
// character crosses a block's end and a CR inside one is gone.
template <CharacterModel model> inline bool may_begin_cut_full_width(const unsigned char *p, const unsigned char *end)
{
	return model == SHIFT_JIS_MODEL && p[0] == FULL_WIDTH_SPACE_LEAD && (p + 1 == end || p[1] == CR);
}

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
template <CharacterModel model> [[gnu::always_inline]] inline PassAt room_for_step(Pass pass, PassAt at)
{
	if (at.o < pass.limit)
		return at;
	std::size_t back = inside_character<model>(pass.first, at.p) ? 1 : 0;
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

template <CharacterModel model> PassAt stop_at_block_end(Pass pass, PassAt at)
{
	if (inside_character<model>(pass.first, at.p))
		return hold_lead(pass, at, at.p[-1]);
	return {end_pass(pass, at), nullptr};
}

// A CR, LF or NUL at p, or the stop byte at the block's end, that a step
// found with no space unit waiting. Returns where the pass goes on; a line
// feed ends the pass behind it.
template <CharacterModel model> [[gnu::always_inline]] inline PassAt take_line_byte(Pass pass, PassAt at)
{
	const unsigned char *p = at.p;
	unsigned char *o = at.o;
	if (*p == CR) {
		if (inside_character<model>(pass.first, p))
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
		return stop_at_block_end<model>(pass, at);
	// The line ends: the scan begins the next one, and the line loop may
	// take it.
	o[0] = CR;
	o[1] = LF;
	pass.scan->in_line = false;
	return {end_pass(pass, {p + 1, o + 2}), nullptr};
}

// Any other byte that a step found: a control byte, a tab say, copied as
// it is, or CR, LF, NUL or the stop byte.
template <CharacterModel model> [[gnu::always_inline]] inline PassAt take_control_byte(Pass pass, PassAt at)
{
	const unsigned char b = *at.p;
	if (b != CR && b != LF && b != 0)
		return {at.p + 1, at.o + 1};
	return take_line_byte<model>(pass, at);
}

// The page and -Z, after an odd unit of a run: full-width spaces carry the
// run on and leave the unit waiting, a space pairs with it, a lone CR is
// dropped, and anything else ends the run behind it.
template <CharacterModel model> [[gnu::always_inline]] inline PassAt continue_run(Pass pass, PassAt at)
{
	constexpr std::size_t W = FULL_WIDTH_BYTES<model>;
	for (;;) {
		const unsigned char *p = at.p;
		if (full_width_space_at<model>(p)) {
			std::size_t n = full_width_run<model>(p);
			std::memcpy(at.o, full_width_spaces<model>(), W == 2 ? STEP : sizeof IDEOGRAPHIC_SPACES);
			at = room_for_step<model>(pass, {p + W * n, at.o + W * n});
			continue;
		}
		if (p[0] == SPACE) {
			std::memcpy(at.o, full_width_spaces<model>(), W);
			return {p + 1, at.o + W};
		}
		if (p[0] == CR && p[1] != LF) {
			at.p++;
			continue;
		}
		if (p == pass.end || may_begin_cut_full_width<model>(p, pass.end))
			return hold_run(pass, at);
		*at.o = SPACE;
		return {p, at.o + 1};
	}
}

// Steps on from `at`, copying as it goes, to the first byte that is at
// most `low`, or a or b, or with `amp` an &, or with `ideographic` the
// first byte of an ideographic space: the next byte that needs a look.
template <CharacterModel model, bool amp = false, bool ideographic = false>
[[gnu::always_inline]] inline PassAt next_byte_to_look_at(Pass pass, PassAt at, unsigned char low, unsigned char a,
							unsigned char b)
{
	for (;;) {
		at = room_for_step<model>(pass, at);
		unsigned mask = copy32_and_find(at.p, at.o, low, a, b);
		if (amp)
			mask |= equal32(at.p, '&');
		if (ideographic)
			mask |= ideographic_spaces32(at.p);
		if (mask != 0) {
			std::size_t k = lowest_bit(mask);
			return {at.p + k, at.o + k};
		}
		at.p += STEP;
		at.o += STEP;
	}
}

// -H at the byte a step found for a full-width space: in Shift-JIS its 40,
// which is one where the 81 in front of it begins a character; in UTF-8
// the first byte of an ideographic space. The run of them from there goes
// out as two ASCII spaces each, as many as a step holds at a time.
template <CharacterModel model> [[gnu::always_inline]] inline PassAt take_half_width_run(Pass pass, PassAt at)
{
	constexpr std::size_t W = FULL_WIDTH_BYTES<model>;
	if (model == SHIFT_JIS_MODEL) {
		if (!(at.p > pass.first && at.p[-1] == FULL_WIDTH_SPACE_LEAD && !ends_in_open_lead(pass.first, at.p - 1)))
			return {at.p + 1, at.o + 1};	// the 40 of another character, or an @
		at = {at.p - 1, at.o - 1};
	}
	std::size_t n;
	do {
		n = full_width_run<model>(at.p);
		std::memcpy(at.o, ASCII_SPACES, STEP);
		at = room_for_step<model>(pass, {at.p + W * n, at.o + 2 * n});
	} while (n == STEP / 2 && full_width_space_at<model>(at.p));
	return at;
}

} // namespace

template <CharacterModel model>
const unsigned char *to_half_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	for (;;) {
		// The bytes a step looks at: CR and every byte below it, and a
		// full-width space.
		if (model == SHIFT_JIS_MODEL)
			at = next_byte_to_look_at<model>(pass, at, CR, FULL_WIDTH_SPACE_TRAIL, FULL_WIDTH_SPACE_TRAIL);
		else
			at = next_byte_to_look_at<model, false, true>(pass, at, CR, CR, CR);
		const unsigned char b = *at.p;
		if (b == (model == SHIFT_JIS_MODEL ? FULL_WIDTH_SPACE_TRAIL : IDEOGRAPHIC_SPACE[0])) {
			at = take_half_width_run<model>(pass, at);
			continue;
		}
		at = take_control_byte<model>(pass, at);
		if (at.o == nullptr)
			return at.p;
	}
}

template <CharacterModel model>
const unsigned char *to_full_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	constexpr std::size_t W = FULL_WIDTH_BYTES<model>;
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	if (scan->pending_space) {
		scan->pending_space = false;
		at = continue_run<model>(pass, at);
		if (at.o == nullptr)
			return at.p;
	}
	for (;;) {
		// The bytes a step looks at: spaces, and every byte below them,
		// CR, LF and NUL among them.
		at = next_byte_to_look_at<model>(pass, at, SPACE, SPACE, SPACE);
		unsigned char b = *at.p;
		if (b == SPACE) {
			if (inside_character<model>(pass.first, at.p)) {
				at.p++;	// the second byte of a character
				at.o++;
				continue;
			}
			// Spaces from here on, as many as the step holds: a full-width
			// space for each pair, and an odd one waits.
			std::size_t n = low_ones(equal32(at.p, SPACE));
			std::memcpy(at.o, full_width_spaces<model>(), W == 2 ? STEP : sizeof IDEOGRAPHIC_SPACES);
			at.p += n;
			at.o += W * (n / 2);
			if (n % 2 == 1)
				at = continue_run<model>(pass, at);
		} else {
			at = take_control_byte<model>(pass, at);
		}
		if (at.o == nullptr)
			return at.p;
	}
}

template <CharacterModel model>
const unsigned char *to_escaped_text(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	const Pass pass = start_pass(scan, p, end);
	PassAt at = {p, room_for(pass.out, 0)};
	for (;;) {
		// The bytes a step looks at: CR and every byte below it, <, > and
		// &.
		at = next_byte_to_look_at<model, true>(pass, at, CR, '<', '>');
		unsigned char b = *at.p;
		if (b == '<' || b == '>' || b == '&') {
			const unsigned char *entity = b == '<' ? LESS_THAN : b == '>' ? GREATER_THAN : AMPERSAND;
			std::memcpy(at.o, entity, sizeof LESS_THAN);
			at.p++;
			at.o += b == '&' ? 5 : 4;
		} else {
			at = take_control_byte<model>(pass, at);
		}
		if (at.o == nullptr)
			return at.p;
	}
}

#define EXACT_PASSES_FOR(model)                                                                                  \
	template const unsigned char *to_half_width_spaces<model>(PageScan *, const unsigned char *,             \
								  const unsigned char *);                        \
	template const unsigned char *to_full_width_spaces<model>(PageScan *, const unsigned char *,             \
								  const unsigned char *);                        \
	template const unsigned char *to_escaped_text<model>(PageScan *, const unsigned char *, const unsigned char *);
EXACT_PASSES_FOR(SHIFT_JIS_MODEL)
EXACT_PASSES_FOR(UTF8_MODEL)
#undef EXACT_PASSES_FOR
