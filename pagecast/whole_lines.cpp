// SPDX-License-Identifier: MIT

#include "pagecast/whole_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"


namespace {

constexpr std::size_t LINE_STEP = 64;
constexpr std::uint64_t EVEN = 0x5555555555555555u;
constexpr unsigned char SPACE = ' ';

// The masks of a step, in each form. Every form reads the 64 bytes at p
// and the one behind them, where an 81 begins a full-width space when a
// 40 follows it.

template <PageMode mode> LineStepMasks step_masks_portable(const unsigned char *p)
{
	LineStepMasks m = {0, 0, 0, 0, 0, 0};
	for (unsigned i = 0; i < LINE_STEP; i++) {
		const unsigned char b = p[i], next = p[i + 1];
		const std::uint64_t bit = std::uint64_t{1} << i;
		const bool escape = mode == WebPage && (b == '<' || b == '>' || b == '&');
		m.stops |= b == LF || b == CR || b == 0 || escape ? bit : 0;
		m.line_feeds |= b == LF ? bit : 0;
		m.crs |= b == CR ? bit : 0;
		if (mode != WebPage) {
			m.spaces |= b == SPACE ? bit : 0;
			m.full_width |= b == FULL_WIDTH_SPACE_LEAD && next == FULL_WIDTH_SPACE_TRAIL ? bit : 0;
			m.leads |= is_sjis_lead_byte(b) ? bit : 0;
		}
	}
	return m;
}

void put_step_portable(unsigned char *o, const unsigned char *p, std::uint64_t to_lead, std::uint64_t to_trail,
		       std::uint64_t to_blank)
{
	for (unsigned i = 0; i < LINE_STEP; i++) {
		unsigned char b = p[i];
		b = (to_lead >> i & 1) != 0 ? FULL_WIDTH_SPACE_LEAD : b;
		b = (to_trail >> i & 1) != 0 ? FULL_WIDTH_SPACE_TRAIL : b;
		o[i] = (to_blank >> i & 1) != 0 ? SPACE : b;
	}
}

#ifdef SJISCAST_HAVE_SSE2
inline __m128i byte16(unsigned char b)
{
	return _mm_set1_epi8(static_cast<char>(b));
}

inline std::uint64_t bits16(__m128i x, unsigned at)
{
	return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << at;
}

template <PageMode mode> LineStepMasks step_masks_sse2(const unsigned char *p)
{
	LineStepMasks m = {0, 0, 0, 0, 0, 0};
	for (unsigned at = 0; at < LINE_STEP; at += 16) {
		const __m128i x = load16(p + at);
		const __m128i next = load16(p + at + 1);
		const __m128i lf = _mm_cmpeq_epi8(x, byte16(LF));
		const __m128i cr = _mm_cmpeq_epi8(x, byte16(CR));
		__m128i stops = _mm_or_si128(_mm_or_si128(lf, cr), _mm_cmpeq_epi8(x, _mm_setzero_si128()));
		m.line_feeds |= bits16(lf, at);
		m.crs |= bits16(cr, at);
		if (mode == WebPage)
			stops = _mm_or_si128(stops, escapes16(x));
		m.stops |= bits16(stops, at);
		if (mode != WebPage) {
			m.spaces |= bits16(_mm_cmpeq_epi8(x, byte16(SPACE)), at);
			m.full_width |= bits16(_mm_and_si128(_mm_cmpeq_epi8(x, byte16(FULL_WIDTH_SPACE_LEAD)),
							 _mm_cmpeq_epi8(next, byte16(FULL_WIDTH_SPACE_TRAIL))),
					       at);
			m.leads |= bits16(leads16(x), at);
		}
	}
	return m;
}

// The 16 bits of a mask from `at` on as 16 bytes, each FF or 0: its
// first byte spread over bytes 0-7, its second over 8-15, and each byte
// there tested for its own bit.
inline __m128i bytes_of16(std::uint64_t mask, unsigned at)
{
	__m128i v = _mm_cvtsi32_si128(static_cast<int>(mask >> at & 0xFFFF));
	v = _mm_unpacklo_epi8(v, v);
	v = _mm_unpacklo_epi16(v, v);
	v = _mm_shuffle_epi32(v, 0x50);
	const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
	return _mm_cmpeq_epi8(_mm_and_si128(v, bit), bit);
}

inline __m128i set_where16(__m128i x, __m128i where, unsigned char b)
{
	return _mm_or_si128(_mm_andnot_si128(where, x), _mm_and_si128(where, byte16(b)));
}

template <PageMode mode>
void put_step_sse2(unsigned char *o, const unsigned char *p, std::uint64_t to_lead, std::uint64_t to_trail,
		   std::uint64_t to_blank)
{
	for (unsigned at = 0; at < LINE_STEP; at += 16) {
		__m128i x = load16(p + at);
		if (mode != HalfWidthText) {
			x = set_where16(x, bytes_of16(to_lead, at), FULL_WIDTH_SPACE_LEAD);
			x = set_where16(x, bytes_of16(to_trail, at), FULL_WIDTH_SPACE_TRAIL);
		}
		store16(o + at, set_where16(x, bytes_of16(to_blank, at), SPACE));
	}
}

// The same 32 bytes at a time, where the processor has AVX2.
[[gnu::target("avx2")]] inline __m256i byte32(unsigned char b)
{
	return _mm256_set1_epi8(static_cast<char>(b));
}

[[gnu::target("avx2")]] inline std::uint64_t bits32(__m256i x, unsigned at)
{
	return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(x))) << at;
}

template <PageMode mode> [[gnu::target("avx2")]] inline LineStepMasks step_masks_avx2(const unsigned char *p)
{
	LineStepMasks m = {0, 0, 0, 0, 0, 0};
	for (unsigned at = 0; at < LINE_STEP; at += 32) {
		const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at));
		const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at + 1));
		const __m256i lf = _mm256_cmpeq_epi8(x, byte32(LF));
		const __m256i cr = _mm256_cmpeq_epi8(x, byte32(CR));
		__m256i stops = _mm256_or_si256(_mm256_or_si256(lf, cr), _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
		m.line_feeds |= bits32(lf, at);
		m.crs |= bits32(cr, at);
		if (mode == WebPage)
			stops = _mm256_or_si256(stops, escapes_avx2(x));
		m.stops |= bits32(stops, at);
		if (mode != WebPage) {
			m.spaces |= bits32(_mm256_cmpeq_epi8(x, byte32(SPACE)), at);
			m.full_width |= bits32(_mm256_and_si256(_mm256_cmpeq_epi8(x, byte32(FULL_WIDTH_SPACE_LEAD)),
								_mm256_cmpeq_epi8(next, byte32(FULL_WIDTH_SPACE_TRAIL))),
					       at);
			m.leads |= bits32(leads_avx2(x), at);
		}
	}
	return m;
}

// A mask of 64 bits as the bytes of two 32-byte halves, each FF or 0: the
// mask's eight bytes in every 64-bit lane, byte k of the mask spread over
// bytes 8k to 8k + 7 of the step, and each byte there tested for its own
// bit.
struct StepBytes {
	__m256i low;
	__m256i high;
};

[[gnu::target("avx2")]] inline StepBytes bytes_of_step(std::uint64_t mask)
{
	const __m256i low_pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
						  3, 3, 3, 3, 3, 3, 3, 3);
	const __m256i high_pick = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6,
						   6, 7, 7, 7, 7, 7, 7, 7, 7);
	const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
	const __m256i v = _mm256_set1_epi64x(static_cast<long long>(mask));
	return {_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(v, low_pick), bit), bit),
		_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(v, high_pick), bit), bit)};
}

template <PageMode mode>
[[gnu::target("avx2")]] inline void put_step_avx2(unsigned char *o, const unsigned char *p, std::uint64_t to_lead,
						  std::uint64_t to_trail, std::uint64_t to_blank)
{
	__m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
	__m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
	if (mode != HalfWidthText) {
		const StepBytes lead = bytes_of_step(to_lead);
		low = _mm256_blendv_epi8(low, byte32(FULL_WIDTH_SPACE_LEAD), lead.low);
		high = _mm256_blendv_epi8(high, byte32(FULL_WIDTH_SPACE_LEAD), lead.high);
		const StepBytes trail = bytes_of_step(to_trail);
		low = _mm256_blendv_epi8(low, byte32(FULL_WIDTH_SPACE_TRAIL), trail.low);
		high = _mm256_blendv_epi8(high, byte32(FULL_WIDTH_SPACE_TRAIL), trail.high);
	}
	const StepBytes blank = bytes_of_step(to_blank);
	low = _mm256_blendv_epi8(low, byte32(SPACE), blank.low);
	high = _mm256_blendv_epi8(high, byte32(SPACE), blank.high);
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o), low);
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 32), high);
}
#endif

template <LineStepForm form, PageMode mode>
[[gnu::always_inline]] inline LineStepMasks step_masks(const unsigned char *p)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return step_masks_avx2<mode>(p);
	if (form == SSE2_LINE_STEPS)
		return step_masks_sse2<mode>(p);
#endif
	return step_masks_portable<mode>(p);
}

template <LineStepForm form, PageMode mode>
[[gnu::always_inline]] inline void put_step(unsigned char *o, const unsigned char *p, std::uint64_t to_lead,
					    std::uint64_t to_trail, std::uint64_t to_blank)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return put_step_avx2<mode>(o, p, to_lead, to_trail, to_blank);
	if (form == SSE2_LINE_STEPS)
		return put_step_sse2<mode>(o, p, to_lead, to_trail, to_blank);
#endif
	put_step_portable(o, p, to_lead, to_trail, to_blank);
}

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
	const std::uint64_t even_starts = (starts & EVEN) | (first ? 0 : units & carry->even_place);
	const std::uint64_t even_runs = units & ~(units + even_starts);
	const std::uint64_t odd = (even_runs & ~EVEN) | (units & ~even_runs & EVEN);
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
template <LineStepForm form, PageMode mode>
[[gnu::always_inline]] inline void put_changes(unsigned char *o, const unsigned char *p, bool changes,
					       const StepChanges &c)
{
	if (changes)
		put_step<form, mode>(o, p, c.to_lead, c.to_trail, c.to_blank);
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
template <LineStepForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline void convert_step(const unsigned char *p, unsigned char *o, const LineStepMasks &m,
						std::uint64_t text, LineCarry *carry)
{
	StepChanges c;
	const bool changes = step_changes<mode, first>(m, text, carry, &c);
	put_changes<form, mode>(o, p, changes, c);
	mend_lead_in_front<mode, first>(o, changes, c);
}

enum LineTaken { LINE_TAKEN, LINE_GOES_ON, LINE_FOR_EXACT_PASS, LINE_NEEDS_ROOM };

// One step of a line: its conversion, and where it meets the line's end
// the CR LF there. Returns whether the line goes on behind the step, ends
// in it (LINE_TAKEN, with *at_p and *at_o moved behind the line and *crlf
// set), or is the exact pass's.
template <LineStepForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline LineTaken line_step(const unsigned char *p, unsigned char *o, LineCarry *carry,
						  const unsigned char **at_p, unsigned char **at_o, bool *crlf)
{
	const LineStepMasks m = step_masks<form, mode>(p);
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
template <LineStepForm form, PageMode mode>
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
template <LineStepForm form, PageMode mode, bool first>
[[gnu::always_inline]] inline bool crlf_step(const unsigned char *p, unsigned char **at_step, unsigned char *step,
					     LineCarry *carry, std::uint64_t *cr_in_front, const unsigned char **at_p,
					     unsigned char **at_o)
{
	unsigned char *o = *at_step;
	const LineStepMasks m = step_masks<form, mode>(p);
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
template <LineStepForm form, PageMode mode>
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

// -H and -Z in UTF-8. Lines that end in CR LF and hold no other stop keep
// every byte in its place in -H and -Z, so the loop converts them where
// they lie, in the reader's block, and hands them to the writer's
// converter straight from there, with no copy of their own.
//
// Whether the 64 bytes at p hold nothing but such lines' bytes: no NUL,
// and every CR right before a line feed and every line feed from the
// step's second byte to the byte behind it right behind a CR. A line feed
// at the step's first byte is the step before's to look at.
inline bool crlf_only_step_portable(const unsigned char *p)
{
	bool odd = false;
	for (unsigned i = 0; i < LINE_STEP; i++)
		odd |= p[i] == 0 || (p[i] == CR) != (p[i + 1] == LF);
	return !odd;
}

#ifdef SJISCAST_HAVE_SSE2
inline __m128i odd16(const unsigned char *p)
{
	const __m128i x = load16(p);
	const __m128i lone = _mm_xor_si128(_mm_cmpeq_epi8(x, byte16(CR)), _mm_cmpeq_epi8(load16(p + 1), byte16(LF)));
	return _mm_or_si128(lone, _mm_cmpeq_epi8(x, _mm_setzero_si128()));
}

inline bool crlf_only_step_sse2(const unsigned char *p)
{
	const __m128i odd = _mm_or_si128(_mm_or_si128(odd16(p), odd16(p + 16)), _mm_or_si128(odd16(p + 32), odd16(p + 48)));
	return _mm_movemask_epi8(odd) == 0;
}

[[gnu::target("avx2")]] inline __m256i odd32(const unsigned char *p)
{
	const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
	const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
	const __m256i lone = _mm256_xor_si256(_mm256_cmpeq_epi8(x, byte32(CR)), _mm256_cmpeq_epi8(next, byte32(LF)));
	return _mm256_or_si256(lone, _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
}

[[gnu::target("avx2")]] inline bool crlf_only_step_avx2(const unsigned char *p)
{
	const __m256i odd = _mm256_or_si256(odd32(p), odd32(p + 32));
	return _mm256_testz_si256(odd, odd) != 0;
}
#endif

template <LineStepForm form> [[gnu::always_inline]] inline bool crlf_only_step(const unsigned char *p)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return crlf_only_step_avx2(p);
	if (form == SSE2_LINE_STEPS)
		return crlf_only_step_sse2(p);
#endif
	return crlf_only_step_portable(p);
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
template <LineStepForm form, PageMode mode, bool behind_first>
[[gnu::always_inline]] inline void convert_in_place(unsigned char *p, const LineStepMasks &m, std::uint64_t text,
						    LineCarry *carry)
{
	StepChanges c;
	if (step_changes<mode, false>(m, text, carry, &c)) {
		put_step<form, mode>(p, p, c.to_lead, c.to_trail, c.to_blank);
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
template <LineStepForm form, PageMode mode>
[[gnu::always_inline]] inline const unsigned char *convert_crlf_lines_in_place(unsigned char *p)
{
	const unsigned char *const from = p;
	LineCarry carry = {0, 0, 0, 0};
	const std::uint64_t all = ~std::uint64_t{0};
	if (*p != LF && crlf_only_step<form>(p)) {	// else an empty line without its CR, or more
		convert_in_place<form, mode, false>(p, step_masks<form, mode>(p), all, &carry);
		for (p += LINE_STEP; crlf_only_step<form>(p); p += LINE_STEP)
			convert_in_place<form, mode, true>(p, step_masks<form, mode>(p), all, &carry);
	}
	const unsigned char *done = last_line_end(from, p);
	std::uint64_t cr_in_front = p > from && p[-1] == CR;
	for (;; p += LINE_STEP) {
		const LineStepMasks m = step_masks<form, mode>(p);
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

// The lines from p on, flushing between two lines when the output block is
// full, and once more for a line that did not fit behind the lines before
// it. A line that does not fit an empty block goes to the exact pass.
// Behind a line that ends in CR LF the steps run on across lines.
template <LineStepForm form, PageMode mode>
[[gnu::always_inline]] inline const unsigned char *take_lines(PageScan *scan, const unsigned char *p,
							      const unsigned char *end)
{
	TextWriter *out = scan->out;
	unsigned char *o = room_for(out, 0);
	const unsigned char *full = room_end(out);
	const unsigned char *last_step = full + WRITE_SLACK - LINE_STEP - 6;
	bool crlf = true;
	const unsigned char *look_again = p;	// in UTF-8: where a run of such lines may begin
	while (p < end) {
		if (o >= full) {
			commit_written(out, o);
			flush_text_writer(out);
			o = room_for(out, 0);
		}
		if (crlf && (mode == HalfWidthText || mode == FullWidthText) && out->utf8 && p >= look_again) {
			// The block is the reader's, and the scan's to change.
			const unsigned char *plain_end =
			    convert_crlf_lines_in_place<form, mode>(const_cast<unsigned char *>(p));
			if (static_cast<std::size_t>(plain_end - p) >= DIRECT_LEAST) {
				commit_written(out, o);
				write_as_utf8(out, p, static_cast<std::size_t>(plain_end - p));
				o = room_for(out, 0);
				p = plain_end;
				continue;
			}
			// Too few to be worth a conversion of their own: the steps
			// take them, converted as they are already, and the lines
			// behind them up to as many bytes again, before the next look.
			look_again = plain_end + std::min(DIRECT_LEAST, static_cast<std::size_t>(end - plain_end));
		}
		if (crlf) {
			const unsigned char *from = p;
			take_crlf_lines<form, mode>(&p, &o, last_step);
			if (p != from)
				continue;
		}
		LineTaken taken = take_line<form, mode>(&p, &o, last_step, &crlf);
		if (taken == LINE_FOR_EXACT_PASS)
			break;
		if (taken == LINE_NEEDS_ROOM) {
			if (o == out->block)
				break;
			commit_written(out, o);
			flush_text_writer(out);
			o = room_for(out, 0);
		}
	}
	commit_written(out, o);
	if (o > full)
		flush_text_writer(out);	// the writer's other calls find the block within its capacity
	return p;
}

template <PageMode mode>
const unsigned char *take_lines_portable(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	return take_lines<PORTABLE_LINE_STEPS, mode>(scan, p, end);
}

#ifdef SJISCAST_HAVE_SSE2
template <PageMode mode>
const unsigned char *take_lines_sse2(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	return take_lines<SSE2_LINE_STEPS, mode>(scan, p, end);
}

template <PageMode mode>
[[gnu::target("avx2"), gnu::flatten]] const unsigned char *take_lines_avx2(PageScan *scan, const unsigned char *p,
									   const unsigned char *end)
{
	return take_lines<AVX2_LINE_STEPS, mode>(scan, p, end);
}
#endif

template <PageMode mode>
const unsigned char *take_lines_in(PageScan *scan, const unsigned char *p, const unsigned char *end,
				   LineStepForm form)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return take_lines_avx2<mode>(scan, p, end);
	if (form == SSE2_LINE_STEPS)
		return take_lines_sse2<mode>(scan, p, end);
#endif
	(void)form;
	return take_lines_portable<mode>(scan, p, end);
}

LineStepForm form_of_this_run()
{
#ifdef SJISCAST_HAVE_SSE2
#ifndef SJISCAST_NO_AVX2
	if (__builtin_cpu_supports("avx2"))	// a bit that the runtime read at start-up
		return AVX2_LINE_STEPS;
#endif
	return SSE2_LINE_STEPS;
#else
	return PORTABLE_LINE_STEPS;
#endif
}

#ifdef SJISCAST_HAVE_SSE2
[[gnu::target("avx2")]] LineStepMasks step_masks_avx2_of(const unsigned char *p, bool web)
{
	return web ? step_masks_avx2<WebPage>(p) : step_masks_avx2<FullWidthText>(p);
}

[[gnu::target("avx2")]] void put_step_avx2_of(unsigned char *o, const unsigned char *p, std::uint64_t to_lead,
					      std::uint64_t to_trail, std::uint64_t to_blank)
{
	put_step_avx2<HtmlPage>(o, p, to_lead, to_trail, to_blank);
}
#endif

} // namespace

bool have_line_step_form(LineStepForm form)
{
	switch (form) {
	case PORTABLE_LINE_STEPS:
		return true;
	case SSE2_LINE_STEPS:
#ifdef SJISCAST_HAVE_SSE2
		return true;
#else
		return false;
#endif
	case AVX2_LINE_STEPS:
		break;
	}
#ifdef SJISCAST_HAVE_SSE2
	return __builtin_cpu_supports("avx2");
#else
	return false;
#endif
}

const unsigned char *take_whole_lines_with(PageScan *scan, const unsigned char *p, const unsigned char *end,
					   LineStepForm form)
{
	switch (scan->mode) {
	case HtmlPage:
		return take_lines_in<HtmlPage>(scan, p, end, form);
	case HalfWidthText:
		return take_lines_in<HalfWidthText>(scan, p, end, form);
	case FullWidthText:
		return take_lines_in<FullWidthText>(scan, p, end, form);
	case WebPage:
		break;
	}
	return take_lines_in<WebPage>(scan, p, end, form);
}

const unsigned char *take_whole_lines(PageScan *scan, const unsigned char *p, const unsigned char *end)
{
	return take_whole_lines_with(scan, p, end, form_of_this_run());
}

LineStepMasks line_step_masks_with(const unsigned char *p, bool web, LineStepForm form)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return step_masks_avx2_of(p, web);
	if (form == SSE2_LINE_STEPS)
		return web ? step_masks_sse2<WebPage>(p) : step_masks_sse2<FullWidthText>(p);
#endif
	(void)form;
	return web ? step_masks_portable<WebPage>(p) : step_masks_portable<FullWidthText>(p);
}

void put_line_step_with(unsigned char *o, const unsigned char *p, std::uint64_t to_lead, std::uint64_t to_trail,
			std::uint64_t to_blank, LineStepForm form)
{
#ifdef SJISCAST_HAVE_SSE2
	if (form == AVX2_LINE_STEPS)
		return put_step_avx2_of(o, p, to_lead, to_trail, to_blank);
	if (form == SSE2_LINE_STEPS)
		return put_step_sse2<HtmlPage>(o, p, to_lead, to_trail, to_blank);
#endif
	(void)form;
	put_step_portable(o, p, to_lead, to_trail, to_blank);
}
