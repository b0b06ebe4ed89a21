// SPDX-License-Identifier: MIT

#include "common/sjis_unicode.h"

#include <array>
#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

// A code point from U+0800 on, which takes three UTF-8 bytes.
void put_utf8_three(std::uint32_t c, unsigned char *to)
{
	to[0] = static_cast<unsigned char>(0xE0 | c >> 12);
	to[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
	to[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
}

std::size_t put_utf8(std::uint32_t c, unsigned char *to)
{
	if (c < 0x80) {
		to[0] = static_cast<unsigned char>(c);
		return 1;
	}
	if (c < 0x800) {
		to[0] = static_cast<unsigned char>(0xC0 | c >> 6);
		to[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
		return 2;
	}
	put_utf8_three(c, to);
	return 3;
}

// A byte that stands alone: ASCII and 0x80 are themselves, A1-DF the
// half-width katakana, and every other one no character.
std::uint32_t single_byte(unsigned char b)
{
	if (b <= 0x80)
		return b;
	if (b >= 0xA1 && b <= 0xDF)
		return 0xFF61 - 0xA1 + b;
	return REPLACEMENT_CHARACTER;
}

// What each two bytes from 0x80 on at a character's start become, indexed
// by the two as a little-endian number, the first byte the low one, so
// that two bytes loaded as they lie are their index: the UTF-8 bytes, then in the
// last byte their count, two bits up from it how many of the two bytes the
// character takes, and two marks for the wide steps: the top bit where the
// two are a pair of three UTF-8 bytes, the bit below it where the first is
// a half-width katakana. So a pair, a half-width katakana, a lone byte and
// a pair that is none (whose ASCII second byte is read again) all go out
// as one load and one four-byte copy, the fourth byte written over by the
// next character. Made once from the table of code points; the entries of
// an ASCII first byte stay zero, with neither mark.
constexpr std::size_t COUNTS = 3;	// the entry's byte that holds the counts
constexpr unsigned TAKEN_SHIFT = 4;
constexpr unsigned char THREE_BYTE_PAIR = 0x80;
constexpr unsigned char KATAKANA = 0x40;
unsigned char utf8_of[256 * 256][4];

inline unsigned index_of(unsigned first, unsigned second)
{
	return second << 8 | first;
}

void set_entry(unsigned first, unsigned second, std::uint32_t c, unsigned taken)
{
	unsigned char *entry = utf8_of[index_of(first, second)];
	std::size_t n = put_utf8(c, entry);
	unsigned marks = 0;
	if (n == 3 && taken == 2)
		marks = THREE_BYTE_PAIR;
	if (first >= 0xA1 && first <= 0xDF)
		marks = KATAKANA;
	entry[COUNTS] = static_cast<unsigned char>(n | taken << TAKEN_SHIFT | marks);
}

// The same for a pair of three UTF-8 bytes, as most are, without tests.
void set_three_byte_pair(unsigned first, unsigned second, std::uint32_t c)
{
	unsigned char *entry = utf8_of[index_of(first, second)];
	put_utf8_three(c, entry);
	entry[COUNTS] = static_cast<unsigned char>(3 | 2 << TAKEN_SHIFT | THREE_BYTE_PAIR);
}

// The entries of the pairs of first and the second bytes from `from` to in
// front of `to`, whose code points are at row.
void set_pairs(unsigned first, unsigned from, unsigned to, const std::uint16_t *row)
{
	for (unsigned second = from; second < to; second++) {
		std::uint16_t c = row[second - from];
		if (c >= 0x800)
			set_three_byte_pair(first, second, c);
		else if (c != 0)
			set_entry(first, second, c, 2);
	}
}

#ifdef SJISCAST_HAVE_SSE2
// The entries of the pairs with AVX2: the lead bytes' entries of a second
// byte lie side by side, so eight at a time, from eight code points
// gathered from their rows of the table, each made into three UTF-8 bytes
// at once and stored where it has three; the few pairs of fewer go one by
// one. The lead bytes go in eight groups of eight, 81-A0 and E0-FF, whose
// lanes that are no lead byte are left as they are. A gather loads four
// bytes, two code points, so that no load reaches past either end of the
// table: each lane loads its code point as the second of the two, and at
// a row's first place as the first.
struct LeadGroup {
	unsigned first;	// the group's first byte
	__m256i leads;	// the lanes that are lead bytes
	__m256i rows;	// where their rows begin in the table (the last row's for the others)
};

[[gnu::target("avx2")]] LeadGroup lead_group(unsigned first)
{
	const __m256i firsts =
	    _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
	const __m256i leads =
	    _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(0xA0), firsts),
			    _mm256_and_si256(_mm256_cmpgt_epi32(firsts, _mm256_set1_epi32(0xDF)),
					     _mm256_cmpgt_epi32(_mm256_set1_epi32(0xFD), firsts)));
	const __m256i rows = _mm256_min_epi32(_mm256_sub_epi32(firsts, _mm256_set1_epi32(first < 0xA0 ? 0x81 : 0xC1)),
					      _mm256_set1_epi32(59));
	return {first, leads, _mm256_mullo_epi32(rows, _mm256_set1_epi32(188))};
}

[[gnu::target("avx2")]] void set_group_pairs(const LeadGroup &group, unsigned second, unsigned place)
{
	const int back = place > 0 ? 1 : 0;
	const __m256i at = _mm256_add_epi32(group.rows, _mm256_set1_epi32(static_cast<int>(place) - back));
	const __m256i c = _mm256_and_si256(
	    _mm256_srl_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int *>(SJIS_PAIR_CODE_POINTS), at, 2),
			     _mm_cvtsi32_si128(16 * back)),
	    _mm256_set1_epi32(0xFFFF));
	const __m256i utf8 =
	    _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 12),
					    _mm256_and_si256(_mm256_slli_epi32(c, 2), _mm256_set1_epi32(0x3F00))),
			    _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x3F)), 16),
					    _mm256_set1_epi32(static_cast<int>(0xA38080E0u))));
	const __m256i three = _mm256_and_si256(group.leads, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7FF)));
	__m256i *entries = reinterpret_cast<__m256i *>(utf8_of[index_of(group.first, second)]);
	_mm256_storeu_si256(entries, _mm256_blendv_epi8(_mm256_loadu_si256(entries), utf8, three));
	const __m256i fewer =
	    _mm256_andnot_si256(three, _mm256_andnot_si256(_mm256_cmpeq_epi32(c, _mm256_setzero_si256()), group.leads));
	unsigned others = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fewer)));
	if (others != 0) {
		alignas(32) std::uint32_t points[8];
		_mm256_store_si256(reinterpret_cast<__m256i *>(points), c);
		for (; others != 0; others &= others - 1) {
			const unsigned lane = static_cast<unsigned>(__builtin_ctz(others));
			set_entry(group.first + lane, second, points[lane], 2);
		}
	}
}

[[gnu::target("avx2")]] void set_pairs_avx2()
{
	LeadGroup groups[8];
	for (unsigned g = 0; g < 8; g++)
		groups[g] = lead_group(g < 4 ? 0x81 + 8 * g : 0xE0 + 8 * (g - 4));
	for (unsigned second = 0x40; second < 0xFD; second++) {
		if (second == 0x7F)
			continue;
		const unsigned place = second - (second < 0x7F ? 0x40u : 0x41u);
		for (const LeadGroup &group : groups)
			set_group_pairs(group, second, place);
	}
}
#endif

// The character that a byte of 0x80 or more and the byte after it begin,
// to *o; returns how many of the two it takes.
inline std::size_t put_character(unsigned char first, unsigned char second, unsigned char **o)
{
	const unsigned char *entry = utf8_of[index_of(first, second)];
	std::memcpy(*o, entry, 4);
	*o += entry[COUNTS] & 0x0F;
	return entry[COUNTS] >> TAKEN_SHIFT & 3;
}

// A byte of 0x80 or more that is the last to convert: a byte that stands
// alone, whose character the byte after it does not change, or a lead
// byte, which waits in *held for the byte after it.
void put_last(unsigned char b, unsigned char **o, unsigned char *held)
{
	if (is_sjis_lead_byte(b))
		*held = b;
	else
		put_character(b, 0, o);
}

#ifdef SJISCAST_HAVE_SSE2
// DROP packs each lane's four entries into 12 bytes; loaded where it is
// used rather than made anew at every step.
alignas(32) const signed char DROP[32] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
					  0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};

[[gnu::target("avx2")]] inline __m256i constant(const void *bytes)
{
	return _mm256_load_si256(static_cast<const __m256i *>(bytes));
}

// The entries of the eight two bytes at p, each from a pair's place, and
// of the eight bytes at p alone (the byte after each taken as 0), each
// gathered at once.
[[gnu::target("avx2")]] inline __m256i gather(__m256i indexes)
{
	return _mm256_i32gather_epi32(reinterpret_cast<const int *>(utf8_of), indexes, 4);
}

[[gnu::target("avx2")]] inline __m256i gather_pairs(const unsigned char *p)
{
	return gather(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
}

[[gnu::target("avx2")]] inline __m256i gather_singles(const unsigned char *p)
{
	return gather(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
}

// Eight entries' UTF-8 written at o as three bytes each, their fourth
// bytes dropped.
[[gnu::target("avx2")]] inline void put_threes(__m256i entries, unsigned char *o)
{
	const __m256i packed = _mm256_shuffle_epi8(entries, constant(DROP));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm256_castsi256_si128(packed));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(o + 12), _mm256_extracti128_si256(packed, 1));
}

// Of eight entries, by the mask of those that have a mark, how many from
// the first have it: a load rather than a bit count, whose result would
// still have to be doubled and tripled. `edge` is set where none or all
// have it, the two cases in which a step may have to do more than go on,
// so that one test tells them.
struct LeadingMarked {
	unsigned char count, twice, thrice, edge;	// four bytes, so that the mask is the index as it is
};
constexpr std::array<LeadingMarked, 256> leading_marked_table()
{
	std::array<LeadingMarked, 256> table{};
	for (unsigned mask = 0; mask < 256; mask++) {
		unsigned char n = 0;
		while (n < 8 && (mask >> n & 1) != 0)
			n++;
		table[mask] = {n, static_cast<unsigned char>(2 * n), static_cast<unsigned char>(3 * n),
			       static_cast<unsigned char>(n == 0 || n == 8)};
	}
	return table;
}
constexpr std::array<LeadingMarked, 256> LEADING_MARKED = leading_marked_table();

// The mask of eight entries that have the mark whose bit is `shift` below
// the top of their last byte.
template <unsigned shift>
[[gnu::target("avx2")]] inline unsigned marked(__m256i entries)
{
	const __m256 marks = _mm256_castsi256_ps(shift == 0 ? entries : _mm256_slli_epi32(entries, shift));
	return static_cast<unsigned>(_mm256_movemask_ps(marks));
}

// The pairs among the 16 bytes at p: of the eight two bytes there, the
// leading ones that are pairs of three UTF-8 bytes, as the most are, are
// written at *o. Each being a pair, the next begins two bytes on, so they
// are the characters there; the first that is something else (an ASCII
// byte, one that stands alone, a pair of fewer UTF-8 bytes, one whose
// second byte is read again) ends them. Returns how many it took.
[[gnu::target("avx2,bmi")]] inline const LeadingMarked &put_pairs(const unsigned char **at_p, unsigned char **at_o)
{
	const __m256i entries = gather_pairs(*at_p);
	const LeadingMarked &taken = LEADING_MARKED[marked<0>(entries)];
	put_threes(entries, *at_o);
	*at_p += taken.twice;
	*at_o += taken.thrice;
	return taken;
}

// The same for half-width katakana, one byte each, among the 8 at p;
// returns how many it took.
[[gnu::target("avx2,bmi")]] inline std::size_t put_katakana(const unsigned char **at_p, unsigned char **at_o)
{
	const __m256i entries = gather_singles(*at_p);
	const LeadingMarked &taken = LEADING_MARKED[marked<1>(entries)];
	put_threes(entries, *at_o);
	*at_p += taken.count;
	*at_o += taken.thrice;
	return taken.count;
}
#endif

// Copies the STEP bytes at p to o and returns how many of them from the
// first are ASCII, with AVX2 in one load where the processor has it.
#ifdef SJISCAST_HAVE_SSE2
[[gnu::target("avx2,bmi")]] inline std::size_t copy32_to_first_high(const unsigned char *p, unsigned char *o)
{
	const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o), x);
	return _tzcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(x)));	// STEP where there is none
}
#endif

inline std::size_t copy32_to_first_high_plain(const unsigned char *p, unsigned char *o)
{
	std::memcpy(o, p, STEP);
	return low_zeros(high32(p));
}

#ifdef SJISCAST_HAVE_SSE2
// The bulk of the conversion with AVX2, from *at_p while it is in front of
// stop, which lies RUNS_MARGIN bytes before the end. A step copies the
// ASCII in front and takes the pairs behind it, eight at a time; steps go
// two at a time while none meets an edge, when none or all of its eight
// were pairs. Where all were, the next eight are taken the same way. Where
// none was, the step's 32 bytes were all ASCII, and the stretch is copied
// on 32 bytes at a time without a look for pairs behind each, as a
// table's markup and padding want; or the ASCII ended at a byte from 0x80
// on that begins something else: the half-width katakana there are taken
// eight at a time, or else the one character there. Japanese text thus
// goes through the same few branches whatever it holds. A step reads up
// to 48 bytes in front of where it begins, two steps and the eight pairs
// behind them up to RUNS_MARGIN; none takes more than it reads.
constexpr std::size_t RUNS_MARGIN = 2 * 48 + 16;

[[gnu::target("avx2,bmi")]] inline std::size_t copy_ascii(const unsigned char **at_p, unsigned char **at_o)
{
	std::size_t ascii = copy32_to_first_high(*at_p, *at_o);
	*at_p += ascii;
	*at_o += ascii;
	return ascii;
}

[[gnu::target("avx2,bmi")]] inline const LeadingMarked &put_ascii_and_pairs(const unsigned char **at_p,
									      unsigned char **at_o, std::size_t *ascii)
{
	*ascii = copy_ascii(at_p, at_o);
	return put_pairs(at_p, at_o);
}

// What a step does where it met an edge: where all eight were pairs, the
// next eight go the same way; where its 32 bytes were all ASCII, the
// stretch is copied on; else the katakana there, or the one character.
[[gnu::target("avx2,bmi")]] inline void take_edge(const LeadingMarked &pairs, std::size_t ascii,
						  const unsigned char **at_p, unsigned char **at_o,
						  const unsigned char *stop)
{
	if (pairs.count == 8) {
		while (put_pairs(at_p, at_o).count == 8 && *at_p < stop)
			;
	} else if (ascii == STEP) {
		while (*at_p < stop && copy_ascii(at_p, at_o) == STEP)
			;
	} else if (put_katakana(at_p, at_o) == 0) {
		*at_p += put_character((*at_p)[0], (*at_p)[1], at_o);
	}
}

// One step, and what it does at an edge, from in front of stop, which
// lies ONE_STEP_MARGIN bytes before the end: a step reads and takes up to
// 48 bytes, and at an edge eight pairs more.
constexpr std::size_t ONE_STEP_MARGIN = 48 + 16;

[[gnu::target("avx2,bmi")]] inline void take_one_step(const unsigned char **at_p, unsigned char **at_o,
						      const unsigned char *stop)
{
	std::size_t ascii = 0;
	const LeadingMarked &pairs = put_ascii_and_pairs(at_p, at_o, &ascii);
	if (pairs.edge)
		take_edge(pairs, ascii, at_p, at_o, stop);
}

// Two steps, or one that meets an edge, and what it does there.
[[gnu::target("avx2,bmi")]] inline void take_steps(const unsigned char **at_p, unsigned char **at_o,
						   const unsigned char *stop)
{
	std::size_t ascii = 0;
	const LeadingMarked &pairs = put_ascii_and_pairs(at_p, at_o, &ascii);
	if (pairs.edge)
		take_edge(pairs, ascii, at_p, at_o, stop);
	else
		take_one_step(at_p, at_o, stop);
}

[[gnu::target("avx2,bmi")]] inline void convert_runs(const unsigned char **at_p, const unsigned char *stop,
						     unsigned char **at_o)
{
	const unsigned char *p = *at_p;
	unsigned char *o = *at_o;
	while (p < stop)
		take_steps(&p, &o, stop);
	*at_p = p;
	*at_o = o;
}

// Two texts at once, the steps of each in turn while both are in front
// of their stops, so that the table loads of one overlap the other's; the
// one that is left goes on alone.
struct Runs {
	const unsigned char *p;
	const unsigned char *stop;
	unsigned char *o;
};

[[gnu::target("avx2,bmi")]] inline void convert_two_runs(Runs *first, Runs *second)
{
	Runs a = *first, b = *second;
	while (a.p < a.stop) {
		take_steps(&a.p, &a.o, a.stop);
		if (b.p >= b.stop)
			break;
		take_steps(&b.p, &b.o, b.stop);
	}
	convert_runs(&a.p, a.stop, &a.o);
	convert_runs(&b.p, b.stop, &b.o);
	*first = a;
	*second = b;
}
#endif

// The second byte of the pair begun before, or an ASCII byte that is read
// again.
inline void take_held(const unsigned char **at_p, const unsigned char *end, unsigned char **at_o,
		      unsigned char *held)
{
	if (*held != 0 && *at_p < end) {
		*at_p += put_character(*held, **at_p, at_o) - 1;
		*held = 0;
	}
}

// The last bytes, in front of the margin that the wide steps need: with
// them, single steps up to the margin of one, and the rest one by one.
// Returns the end of what they became.
template <bool wide>
[[gnu::always_inline]] inline unsigned char *convert_last(const unsigned char *p, const unsigned char *end,
							  unsigned char *o, unsigned char *held)
{
#ifdef SJISCAST_HAVE_SSE2
	// Up to the margin of a single step, a step at a time.
	if (wide && static_cast<std::size_t>(end - p) > ONE_STEP_MARGIN) {
		const unsigned char *stop = end - ONE_STEP_MARGIN;
		while (p < stop)
			take_one_step(&p, &o, stop);
	}
#endif
	while (p < end) {
		// A stretch of ASCII, a step at a time.
#ifdef SJISCAST_HAVE_SSE2
		const std::size_t k = wide ? copy32_to_first_high(p, o) : copy32_to_first_high_plain(p, o);
#else
		const std::size_t k = copy32_to_first_high_plain(p, o);
#endif
		p += k;
		o += k;
		if (p >= end)
			return o - (p - end);	// the copy's bytes behind the end do not count
		// Then the characters of 0x80 or more behind it, one after
		// another.
		while (p + 1 < end && *p >= 0x80)
			p += put_character(p[0], p[1], &o);
		if (p + 1 == end && *p >= 0x80) {
			put_last(*p, &o, held);
			break;
		}
	}
	return o;
}

// The conversion, with or without the wide steps: they take the bulk, and
// the last bytes go one by one.
template <bool wide>
[[gnu::always_inline]] inline std::size_t convert(const unsigned char *from, std::size_t n, unsigned char *held,
						  unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	take_held(&p, end, &o, held);
#ifdef SJISCAST_HAVE_SSE2
	if (wide && n > RUNS_MARGIN)
		convert_runs(&p, end - RUNS_MARGIN, &o);
#endif
	return static_cast<std::size_t>(convert_last<wide>(p, end, o, held) - to);
}

#ifdef SJISCAST_HAVE_SSE2
[[gnu::target("avx2,bmi"), gnu::flatten]] std::size_t convert_avx2(const unsigned char *from, std::size_t n,
							       unsigned char *held, unsigned char *to)
{
	return convert<true>(from, n, held, to);
}

// Where a long text is split in two: behind a line feed in its second
// half, which is a character of its own (a lead byte in front of it makes
// no pair with it), so that a character begins behind it; or null.
const unsigned char *halves_split(const unsigned char *from, std::size_t n)
{
	if (n < HALVES_LEAST)
		return nullptr;
	const void *lf = std::memchr(from + n / 2, 0x0A, n - n / 2 - RUNS_MARGIN);
	return lf != nullptr ? static_cast<const unsigned char *>(lf) + 1 : nullptr;
}

[[gnu::target("avx2,bmi"), gnu::flatten]] std::size_t convert_halves_avx2(const unsigned char *from, std::size_t n,
									unsigned char *held, unsigned char *to,
									Utf8Piece *second)
{
	const unsigned char *split = halves_split(from, n);
	if (split == nullptr) {
		*second = {to, 0};
		return convert<true>(from, n, held, to);
	}
	const unsigned char *end = from + n;
	Runs a = {from, split - RUNS_MARGIN, to};
	Runs b = {split, end - RUNS_MARGIN, to + utf8_room(static_cast<std::size_t>(split - from)) + STEP};
	unsigned char *const second_start = b.o;
	take_held(&a.p, split, &a.o, held);
	convert_two_runs(&a, &b);
	unsigned char none = 0;
	unsigned char *first_end = convert_last<true>(a.p, split, a.o, &none);
	*second = {second_start, static_cast<std::size_t>(convert_last<true>(b.p, end, b.o, held) - second_start)};
	return static_cast<std::size_t>(first_end - to);
}
#endif

} // namespace

void prepare_sjis_to_utf8()
{
	// What the bytes from 0x80 on begin before a second byte that makes no
	// pair with them differs only in whether that byte is ASCII: the entries
	// of the second bytes 0 and 0x80 are made byte by byte and copied to
	// those of every other second byte, a second byte's entries lying side
	// by side, and only the pairs are then worked out one by one.
	for (unsigned first = 0x80; first < 256; first++) {
		unsigned char lead = static_cast<unsigned char>(first);
		bool alone = !is_sjis_lead_byte(lead);
		set_entry(first, 0, alone ? single_byte(lead) : REPLACEMENT_CHARACTER, 1);
		set_entry(first, 0x80, alone ? single_byte(lead) : REPLACEMENT_CHARACTER, alone ? 1 : 2);
	}
	for (unsigned second = 1; second < 256; second++) {
		if (second != 0x80)
			std::memcpy(utf8_of[index_of(0x80, second)], utf8_of[index_of(0x80, second < 0x80 ? 0 : 0x80)],
				    0x80 * 4);
	}
#ifdef SJISCAST_HAVE_SSE2
	if (utf8_uses_avx2()) {
		set_pairs_avx2();
		return;
	}
#endif
	for (unsigned first = 0x80; first < 256; first++) {
		unsigned char lead = static_cast<unsigned char>(first);
		if (!is_sjis_lead_byte(lead))
			continue;
		// The lead byte's row of the table: its second bytes in order, 7F
		// being none.
		const std::uint16_t *row = SJIS_PAIR_CODE_POINTS + sjis_pointer(lead, 0x40);
		set_pairs(first, 0x40, 0x7F, row);
		set_pairs(first, 0x80, 0xFD, row + 0x7F - 0x40);
	}
}

bool utf8_uses_avx2()
{
#if defined(SJISCAST_HAVE_SSE2) && !defined(SJISCAST_NO_AVX2)
	// Bits that the runtime read at start-up; every processor with AVX2
	// has the bit counts of BMI1 too, but a virtual one may say otherwise.
	return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
	return false;
#endif
}

std::size_t sjis_to_utf8_with(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
			      bool avx2)
{
#ifdef SJISCAST_HAVE_SSE2
	if (avx2)
		return convert_avx2(from, n, held, to);
#endif
	(void)avx2;
	return convert<false>(from, n, held, to);
}

std::size_t sjis_to_utf8_halves(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
				Utf8Piece *second)
{
#ifdef SJISCAST_HAVE_SSE2
	if (utf8_uses_avx2())
		return convert_halves_avx2(from, n, held, to, second);
#endif
	*second = {to, 0};
	return convert<false>(from, n, held, to);
}

std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to)
{
	if (*held == 0)
		return 0;
	*held = 0;
	return put_utf8(REPLACEMENT_CHARACTER, to);
}
