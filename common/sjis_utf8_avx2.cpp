// SPDX-License-Identifier: MIT
// The conversion with AVX2, for the processors that have it: runs of
// pairs eight at a time, gathered from the table at once, and a long text
// as two halves at once.

#include "common/sjis_utf8_entries.h"

#ifdef SJISCAST_HAVE_AVX2
#include <array>
#include <immintrin.h>

namespace {

using namespace sjis_utf8;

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

// Copies the STEP bytes at p to o and returns how many of them from the
// first are ASCII, in one load.
[[gnu::target("avx2,bmi")]] inline std::size_t copy32_to_first_high(const unsigned char *p, unsigned char *o)
{
	const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o), x);
	return _tzcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(x)));	// STEP where there is none
}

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

// The last bytes, in front of the margin that the wide steps need: single
// steps up to the margin of one, and the rest one by one.
[[gnu::always_inline]] inline unsigned char *convert_last(const unsigned char *p, const unsigned char *end,
							  unsigned char *o, unsigned char *held)
{
	if (static_cast<std::size_t>(end - p) > ONE_STEP_MARGIN) {
		const unsigned char *stop = end - ONE_STEP_MARGIN;
		while (p < stop)
			take_one_step(&p, &o, stop);
	}
	return convert_tail<copy32_to_first_high>(p, end, o, held);
}

// The wide steps take the bulk, and the last bytes go as above.
[[gnu::always_inline]] inline std::size_t convert(const unsigned char *from, std::size_t n, unsigned char *held,
						  unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	take_held(&p, end, &o, held);
	if (n > RUNS_MARGIN)
		convert_runs(&p, end - RUNS_MARGIN, &o);
	return static_cast<std::size_t>(convert_last(p, end, o, held) - to);
}

[[gnu::target("avx2,bmi"), gnu::flatten]] std::size_t convert_avx2(const unsigned char *from, std::size_t n,
								   unsigned char *held, unsigned char *to)
{
	return convert(from, n, held, to);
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
		return convert(from, n, held, to);
	}
	const unsigned char *end = from + n;
	Runs a = {from, split - RUNS_MARGIN, to};
	Runs b = {split, end - RUNS_MARGIN, to + utf8_room(static_cast<std::size_t>(split - from)) + STEP};
	unsigned char *const second_start = b.o;
	take_held(&a.p, split, &a.o, held);
	convert_two_runs(&a, &b);
	unsigned char none = 0;
	unsigned char *first_end = convert_last(a.p, split, a.o, &none);
	*second = {second_start, static_cast<std::size_t>(convert_last(b.p, end, b.o, held) - second_start)};
	return static_cast<std::size_t>(first_end - to);
}

} // namespace

extern const Utf8Conversion AVX2_UTF8_CONVERSION = {prepare_sjis_to_utf8_avx2, convert_avx2, convert_halves_avx2};
#endif
