// SPDX-License-Identifier: MIT

#include "pagecast/space_conversion.h"

#include <cstdint>
#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

constexpr unsigned char SPACE = ' ';

void write_full_width_spaces(TextWriter *out, std::size_t n)
{
	static const unsigned char spaces[] = {
#define FW4 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40
#define FW32 FW4, FW4, FW4, FW4, FW4, FW4, FW4, FW4
	    FW32, FW32, FW32, FW32,
#undef FW32
#undef FW4
	};
	if (2 * n <= SHORT_COPY) {	// the few of a usual run, in one move
		write_short_bytes(out, spaces, 2 * n);
		return;
	}
	for (; n > 0;) {
		std::size_t take = n < sizeof spaces / 2 ? n : sizeof spaces / 2;
		write_bytes(out, spaces, 2 * take);
		n -= take;
	}
}

void begin_line(PageScan *scan)
{
	scan->in_line = true;
	if (scan->mode == HtmlPage)
		write_tag(scan->out, "<br>");
}

// Writes what the line still holds back: the odd unit of a space run, then
// a lead byte that has no second byte in the line.
void end_line_text(PageScan *scan)
{
	if (scan->pending_space)
		write_byte(scan->out, SPACE);
	if (scan->pending_lead != 0)
		write_byte(scan->out, scan->pending_lead);
	scan->pending_space = false;
	scan->pending_lead = 0;
	scan->skipping = true;
}

void end_line(PageScan *scan)
{
	end_line_text(scan);
	write_line_end(scan->out);
	scan->skipping = false;
	scan->in_line = false;
}

// Handles the line end, CR or NUL at c, found by a pass's search, and
// returns where the scan goes on.
const unsigned char *take_line_byte(PageScan *scan, const unsigned char *c, const unsigned char *end)
{
	switch (*c) {
	case CR:
		if (c + 1 == end || c[1] != LF)
			return c + 1;
		c++;	// CR LF, the usual line end, in one step
		[[fallthrough]];
	case LF:
		end_line(scan);
		return c + 1;
	default:	// NUL: the line's text ends here
		end_line_text(scan);
		return c + 1;
	}
}

// The byte after a held-back lead byte: the two are one character, unless
// the line's text ends first.
const unsigned char *take_second_byte(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	unsigned char b = *p;
	if (b == CR || b == LF || b == 0)
		return take_line_byte(scan, p, end);
	unsigned char lead = scan->pending_lead;
	scan->pending_lead = 0;
	if (lead == FULL_WIDTH_SPACE_LEAD && b == FULL_WIDTH_SPACE_TRAIL) {
		// Half width: two ASCII spaces. Full width: two units of the run,
		// which stays as it is and leaves the waiting unit waiting.
		if (scan->mode == HalfWidthText)
			fill_bytes(scan->out, SPACE, 2);
		else
			write_full_width_spaces(scan->out, 1);
		return p + 1;
	}
	if (scan->pending_space) {
		write_byte(scan->out, SPACE);
		scan->pending_space = false;
	}
	write_byte(scan->out, lead);
	write_byte(scan->out, b);
	return p + 1;
}

// The page and -Z, while a space unit waits: the next character decides
// whether the run goes on.
const unsigned char *continue_space_run(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	unsigned char b = *p;
	if (b == SPACE) {
		std::size_t units = 1 + span_of_byte(p, end, SPACE);
		write_full_width_spaces(scan->out, units / 2);
		scan->pending_space = units % 2 == 1;
		return p + (units - 1);
	}
	if (b == FULL_WIDTH_SPACE_LEAD && end - p >= 2 && p[1] == FULL_WIDTH_SPACE_TRAIL) {
		std::size_t n = span_of_pair(p, end, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL);
		write_full_width_spaces(scan->out, n);
		return p + 2 * n;
	}
	if (is_sjis_lead_byte(b)) {
		scan->pending_lead = b;
		return p + 1;
	}
	if (b == CR)
		return p + 1;
	// Anything else ends the run.
	write_byte(scan->out, SPACE);
	scan->pending_space = false;
	return p;
}

// Writes the bytes [p, c) up to a byte that the search stopped at, holding
// back a lead byte at their end that begins a character. Returns whether it
// did.
bool write_up_to(PageScan *scan, const unsigned char *p, const unsigned char *c)
{
	bool open = ends_in_open_lead(p, c);
	write_input_bytes(scan->out, p, static_cast<std::size_t>(c - p) - open);
	if (open)
		scan->pending_lead = c[-1];
	return open;
}

// After a line end found inside a pass: the next line begins at once when
// its first byte is here and is not a CR, so the pass can go on with it.
bool begin_next_line(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	if (p == end || *p == CR)
		return false;
	begin_line(scan);
	return true;
}

const unsigned char *careful_half_width(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	for (;;) {
		const unsigned char *c = p;
		for (;;) {
			c = find_first_of5(c, end, FULL_WIDTH_SPACE_TRAIL, CR, LF, 0, 0);
			if (c == end || *c != FULL_WIDTH_SPACE_TRAIL)
				break;
			if (c > p && c[-1] == FULL_WIDTH_SPACE_LEAD && !ends_in_open_lead(p, c - 1))
				break;
			c++;	// a 40 of some other character
		}
		if (c < end && *c == FULL_WIDTH_SPACE_TRAIL) {
			// A full-width space, and any that follow it.
			write_input_bytes(scan->out, p, static_cast<std::size_t>(c - 1 - p));
			std::size_t n = 1 + span_of_pair(c + 1, end, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL);
			fill_bytes(scan->out, SPACE, 2 * n);
			p = c + 1 + 2 * (n - 1);
			continue;
		}
		if (write_up_to(scan, p, c) || c == end)
			return c;
		p = take_line_byte(scan, c, end);
		if (scan->in_line ? scan->skipping : !begin_next_line(scan, p, end))
			return p;
	}
}

const unsigned char *careful_full_width(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	for (;;) {
		const unsigned char *c = find_first_of5(p, end, SPACE, CR, LF, 0, 0);
		if (write_up_to(scan, p, c) || c == end)
			return c;
		if (*c == SPACE) {
			std::size_t units = span_of_byte(c, end, SPACE);
			write_full_width_spaces(scan->out, units / 2);
			p = c + units;
			if (units % 2 == 0)
				continue;
			// An odd run ends here, unless what follows may carry it on:
			// a full-width space, a CR, or the next block.
			if (p == end || is_sjis_lead_byte(*p) || *p == CR) {
				scan->pending_space = true;
				return p;
			}
			write_byte(scan->out, SPACE);
			continue;
		}
		p = take_line_byte(scan, c, end);
		if (scan->in_line ? scan->skipping : !begin_next_line(scan, p, end))
			return p;
	}
}

// The same passes 32 bytes at a time, where that pays (WIDE_STEPS_PAY):
// each step copies 32 bytes of the input to the output block and finds the
// bytes among them that need a look; bytes of ordinary text are thus
// written where they were read, with no search and no copy of their own.
// The output pointer lives in a local and goes back into the writer
// wherever the pass stops. A pass runs while a step's input bytes and room
// for its most output are at hand, and leaves the rest to the careful pass.

constexpr std::size_t STEP = 32;			// input bytes a step copies and searches
constexpr std::size_t FAST_ROOM = STEP + 2 * SHORT_COPY;	// a step writes at most this much

struct FastOutput {
	TextWriter *out;
	unsigned char *o;
	unsigned char *limit;
};

inline FastOutput fast_output(TextWriter *out)
{
	return {out, out->block + out->used, out->block + out->capacity};
}

inline void sync_output(FastOutput *f)
{
	f->out->used = static_cast<std::size_t>(f->o - f->out->block);
}

// Flushes when the block has no room for a step; false when even an empty
// block is too small for one. A lead byte that ends the output and begins
// a character stays in the block, since the pass may still take it back
// when the byte after it shows what it begins.
inline bool make_room(FastOutput *f, const unsigned char *start, const unsigned char *p)
{
	if (static_cast<std::size_t>(f->limit - f->o) >= FAST_ROOM)
		return true;
	bool keep = p != start && ends_in_open_lead(start, p);
	f->o -= keep;
	sync_output(f);
	flush_text_writer(f->out);
	f->o = f->out->block;
	if (keep)
		*f->o++ = p[-1];
	return f->out->capacity >= FAST_ROOM;
}

// A line feed at c inside a fast pass: ends the line, and begins the next
// one when its first byte is here and is not a CR. Returns whether the pass
// can go on.
inline bool fast_line_end(PageScan *scan, FastOutput *f, const unsigned char *c, const unsigned char *end)
{
	f->o[0] = CR;
	f->o[1] = LF;
	f->o += 2;
	scan->in_line = false;
	if (c + 1 == end || c[1] == CR)
		return false;
	scan->in_line = true;
	if (scan->mode == HtmlPage) {
		std::memcpy(f->o, "<br>", 4);
		f->o += 4;
	}
	return true;
}

// A CR or LF at c inside a fast pass: a lone CR is dropped, a line end
// (LF, or CR LF) ends the line. Returns where the pass goes on, and sets
// *go_on to whether it can.
inline const unsigned char *fast_line_break(PageScan *scan, FastOutput *f, const unsigned char *c,
					    const unsigned char *end, bool *go_on)
{
	*go_on = true;
	if (*c == CR && (c + 1 == end || c[1] != LF))
		return c + 1;
	c += *c == CR;
	*go_on = fast_line_end(scan, f, c, end);
	return c + 1;
}

// Where a pass stops after whole steps, p may fall just behind a lead byte
// that begins a character: it is taken back from the output and held, so
// that the careful pass starts on a character.
inline void hold_open_lead(PageScan *scan, FastOutput *f, const unsigned char *start, const unsigned char *p)
{
	if (p != start && ends_in_open_lead(start, p)) {
		f->o--;
		scan->pending_lead = p[-1];
	}
}

// Whether b, at most 0x20, is a space or a byte that ends a line or its
// text: one bit of a word for each byte value.
inline bool is_line_byte_or_space(unsigned char b)
{
	constexpr std::uint64_t bits = 1ull << SPACE | 1ull << CR | 1ull << LF | 1ull << 0;
	return (bits >> b & 1) != 0;
}

// Writes n full-width spaces: the usual few in one move.
inline void write_fast_full_width_spaces(PageScan *scan, FastOutput *f, std::size_t n)
{
	static const unsigned char spaces[SHORT_COPY] = {
	    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40,
	    0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40};
	if (2 * n + SHORT_COPY <= static_cast<std::size_t>(f->limit - f->o)) {
		for (std::size_t done = 0; done < 2 * n; done += SHORT_COPY)
			std::memcpy(f->o + done, spaces, SHORT_COPY);
		f->o += 2 * n;
	} else {
		sync_output(f);
		write_full_width_spaces(scan->out, n);
		*f = fast_output(scan->out);
	}
}

const unsigned char *fast_full_width(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	FastOutput f = fast_output(scan->out);
	const unsigned char *start = p;	// a character begins here
	while (static_cast<std::size_t>(end - p) >= STEP && make_room(&f, start, p)) {
		unsigned mask = copy32_and_find(p, f.o, SPACE, SPACE);
		if (mask == 0) {
			p += STEP;
			f.o += STEP;
			continue;
		}
		std::size_t k = lowest_bit(mask);
		const unsigned char *c = p + k;
		f.o += k;
		if (!is_line_byte_or_space(*c)) {
			// Another control byte, a tab say: an ordinary character, or
			// a second byte. Either way it was copied as it is.
			f.o++;
			p = c + 1;
			continue;
		}
		if (ends_in_open_lead(start, c)) {
			// c is a second byte, or a CR, LF or NUL after a lead byte.
			f.o--;
			scan->pending_lead = c[-1];
			sync_output(&f);
			return c;
		}
		if (*c == SPACE) {
			std::size_t units = span_of_byte(c, end, SPACE);
			p = start = c + units;
			write_fast_full_width_spaces(scan, &f, units / 2);
			if (units % 2 == 0)
				continue;
			// An odd unit waits. Full-width spaces carry the run on and
			// leave it waiting; a space pairs with it.
			bool odd = true;
			while (odd && end - p >= 2 && p[0] == FULL_WIDTH_SPACE_LEAD && p[1] == FULL_WIDTH_SPACE_TRAIL) {
				std::size_t n = span_of_pair(p, end, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL);
				write_fast_full_width_spaces(scan, &f, n);
				p += 2 * n;
				units = p < end && *p == SPACE ? 1 + span_of_byte(p, end, SPACE) : 1;
				p += units - 1;
				write_fast_full_width_spaces(scan, &f, units / 2);
				odd = units % 2 == 1;
			}
			start = p;
			if (!odd)
				continue;
			// The run ends here, unless what follows may still carry it
			// on: the next block, a CR that is not a line end's, or a lead
			// byte whose second byte lies behind one of them.
			bool line_end = end - p >= 2 && p[0] == CR && p[1] == LF;
			if (p == end || (*p == CR && !line_end) ||
			    (is_sjis_lead_byte(*p) && (end - p < 2 || p[1] == CR))) {
				scan->pending_space = true;
				break;
			}
			*f.o++ = SPACE;
			continue;
		}
		if (*c == 0) {	// the line's text ends
			sync_output(&f);
			end_line_text(scan);
			return c + 1;
		}
		bool go_on;
		p = start = fast_line_break(scan, &f, c, end, &go_on);
		if (!go_on)
			break;
	}
	hold_open_lead(scan, &f, start, p);
	sync_output(&f);
	return p;
}

const unsigned char *fast_half_width(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	FastOutput f = fast_output(scan->out);
	const unsigned char *start = p;	// a character begins here
	while (static_cast<std::size_t>(end - p) >= STEP && make_room(&f, start, p)) {
		unsigned mask = copy32_and_find(p, f.o, CR, FULL_WIDTH_SPACE_TRAIL);
		if (mask == 0) {
			p += STEP;
			f.o += STEP;
			continue;
		}
		std::size_t k = lowest_bit(mask);
		const unsigned char *c = p + k;
		f.o += k;
		if (*c != FULL_WIDTH_SPACE_TRAIL && *c != CR && *c != LF && *c != 0) {
			f.o++;	// another control byte, copied as it is
			p = c + 1;
			continue;
		}
		if (*c == FULL_WIDTH_SPACE_TRAIL) {
			if (c > start && c[-1] == FULL_WIDTH_SPACE_LEAD && !ends_in_open_lead(start, c - 1)) {
				// A full-width space, and any that follow it.
				std::size_t n = 1 + span_of_pair(c + 1, end, FULL_WIDTH_SPACE_LEAD, FULL_WIDTH_SPACE_TRAIL);
				f.o--;
				if (2 * n + SHORT_COPY > static_cast<std::size_t>(f.limit - f.o)) {
					sync_output(&f);
					fill_bytes(scan->out, SPACE, 2 * n);
					f = fast_output(scan->out);
				} else {
					for (std::size_t done = 0; done < 2 * n; done += SHORT_COPY)
						std::memset(f.o + done, SPACE, SHORT_COPY);
					f.o += 2 * n;
				}
				p = start = c + 1 + 2 * (n - 1);
			} else {
				*f.o++ = FULL_WIDTH_SPACE_TRAIL;	// of some other character
				p = start = c + 1;
			}
			continue;
		}
		if (ends_in_open_lead(start, c)) {
			f.o--;
			scan->pending_lead = c[-1];
			sync_output(&f);
			return c;
		}
		if (*c == 0) {	// the line's text ends
			sync_output(&f);
			end_line_text(scan);
			return c + 1;
		}
		bool go_on;
		p = start = fast_line_break(scan, &f, c, end, &go_on);
		if (!go_on)
			break;
	}
	hold_open_lead(scan, &f, start, p);
	sync_output(&f);
	return p;
}

} // namespace

const unsigned char *to_half_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	if constexpr (WIDE_STEPS_PAY) {
		p = fast_half_width(scan, p, end);
		if (p == end || scan->pending_lead != 0 || scan->skipping || !scan->in_line)
			return p;
	}
	return careful_half_width(scan, p, end);
}

const unsigned char *to_full_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	if constexpr (WIDE_STEPS_PAY) {
		p = fast_full_width(scan, p, end);
		if (p == end || scan->pending_lead != 0 || scan->pending_space || scan->skipping || !scan->in_line)
			return p;
	}
	return careful_full_width(scan, p, end);
}

void start_page_scan(PageScan *scan, PageMode mode, TextWriter *out)
{
	scan->out = out;
	scan->mode = mode;
	scan->in_line = false;
	scan->skipping = false;
	scan->pending_lead = 0;
	scan->pending_space = false;
}

void scan_page_block(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	while (p < end) {
		if (!scan->in_line) {
			if (*p == CR) {	// dropped, so it begins no line
				p++;
				continue;
			}
			begin_line(scan);
		}
		if (scan->skipping) {
			const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
			if (lf == nullptr)
				return;
			end_line(scan);
			p = static_cast<const unsigned char *>(lf) + 1;
		} else if (scan->pending_lead != 0) {
			p = take_second_byte(scan, p, end);
		} else if (scan->pending_space) {
			p = continue_space_run(scan, p, end);
		} else if (scan->mode == HalfWidthText) {
			p = to_half_width_spaces(scan, p, end);
		} else {
			p = to_full_width_spaces(scan, p, end);
		}
	}
}

void finish_page_scan(PageScan *scan)
{
	if (scan->in_line)
		end_line(scan);
}
