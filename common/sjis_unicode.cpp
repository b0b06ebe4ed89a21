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

[[gnu::target("avx2,bmi")]] inline void convert_runs(const unsigned char **at_p, const unsigned char *stop,
						     unsigned char **at_o)
{
	const unsigned char *p = *at_p;
	unsigned char *o = *at_o;
	while (p < stop) {
		std::size_t ascii = 0;
		const LeadingMarked *pairs = &put_ascii_and_pairs(&p, &o, &ascii);
		if (!pairs->edge) {
			pairs = &put_ascii_and_pairs(&p, &o, &ascii);
			if (!pairs->edge)
				continue;
		}
		if (pairs->count == 8) {
			while (put_pairs(&p, &o).count == 8 && p < stop)
				;
		} else if (ascii == STEP) {
			while (p < stop && copy_ascii(&p, &o) == STEP)
				;
		} else if (put_katakana(&p, &o) == 0) {
			p += put_character(p[0], p[1], &o);
		}
	}
	*at_p = p;
	*at_o = o;
}
#endif

// The conversion, with or without the wide steps: they take the bulk, and
// the last bytes, in front of the margin they need, go one by one.
template <bool wide>
[[gnu::always_inline]] inline std::size_t convert(const unsigned char *from, std::size_t n, unsigned char *held,
						  unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	if (*held != 0 && p < end) {
		// The second byte of the pair begun before, or an ASCII byte that
		// is read again.
		p += put_character(*held, *p, &o) - 1;
		*held = 0;
	}
#ifdef SJISCAST_HAVE_SSE2
	if (wide && n > RUNS_MARGIN)
		convert_runs(&p, end - RUNS_MARGIN, &o);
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
		if (p >= end) {
			o -= p - end;	// the copy's bytes behind the end do not count
			break;
		}
		// Then the characters of 0x80 or more behind it, one after
		// another.
		while (p + 1 < end && *p >= 0x80)
			p += put_character(p[0], p[1], &o);
		if (p + 1 == end && *p >= 0x80) {
			put_last(*p, &o, held);
			break;
		}
	}
	return static_cast<std::size_t>(o - to);
}

#ifdef SJISCAST_HAVE_SSE2
[[gnu::target("avx2,bmi"), gnu::flatten]] std::size_t convert_avx2(const unsigned char *from, std::size_t n,
							       unsigned char *held, unsigned char *to)
{
	return convert<true>(from, n, held, to);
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

std::size_t sjis_to_utf8(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to)
{
	return sjis_to_utf8_with(from, n, held, to, utf8_uses_avx2());
}

std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to)
{
	if (*held == 0)
		return 0;
	*held = 0;
	return put_utf8(REPLACEMENT_CHARACTER, to);
}
