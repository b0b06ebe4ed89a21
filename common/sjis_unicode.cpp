// SPDX-License-Identifier: MIT

#include "common/sjis_unicode.h"

#include <array>
#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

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
	to[0] = static_cast<unsigned char>(0xE0 | c >> 12);
	to[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
	to[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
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

// The pair of a lead byte and the byte after it: its character, or 0 where
// it is none.
std::uint32_t pair_code_point(unsigned char lead, unsigned char trail)
{
	std::size_t pointer = sjis_pointer(lead, trail);
	return pointer < SJIS_POINTERS ? SJIS_PAIR_CODE_POINTS[pointer] : 0;
}

// What each two bytes from 0x80 on at a character's start become, indexed
// by the first byte and the byte after it: the UTF-8 bytes, then in the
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

void set_entry(unsigned first, unsigned second, std::uint32_t c, unsigned taken)
{
	unsigned char *entry = utf8_of[first << 8 | second];
	std::size_t n = put_utf8(c, entry);
	unsigned marks = 0;
	if (n == 3 && taken == 2)
		marks = THREE_BYTE_PAIR;
	if (first >= 0xA1 && first <= 0xDF)
		marks = KATAKANA;
	entry[COUNTS] = static_cast<unsigned char>(n | taken << TAKEN_SHIFT | marks);
}

// The character that a byte of 0x80 or more and the byte after it begin,
// to *o; returns how many of the two it takes.
inline std::size_t put_character(unsigned char first, unsigned char second, unsigned char **o)
{
	const unsigned char *entry = utf8_of[static_cast<unsigned>(first) << 8 | second];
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
// The wide steps' constants, loaded where they are used rather than made
// anew at every step. PICK_PAIRS makes the index of each two bytes of 16
// at a pair's place, the first byte the high one, and PICK_SINGLES that of
// each of 8 bytes alone (the byte after it taken as 0); either puts the
// first four in the low lane and the other four in the high one. DROP
// packs each lane's four entries into 12 bytes.
alignas(32) const signed char PICK_PAIRS[32] = {1,  0,  -1, -1, 3,  2,  -1, -1, 5,  4,  -1, -1, 7,  6,  -1, -1,
						9,  8,  -1, -1, 11, 10, -1, -1, 13, 12, -1, -1, 15, 14, -1, -1};
alignas(32) const signed char PICK_SINGLES[32] = {-1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1,
						  -1, 4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1};
alignas(32) const signed char DROP[32] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
					  0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};

[[gnu::target("avx2")]] inline __m256i constant(const void *bytes)
{
	return _mm256_load_si256(static_cast<const __m256i *>(bytes));
}

// The entries of eight places among the 16 bytes at p, gathered at once.
[[gnu::target("avx2")]] inline __m256i gather_entries(const unsigned char *p, const void *pick)
{
	const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
	return _mm256_i32gather_epi32(reinterpret_cast<const int *>(utf8_of), _mm256_shuffle_epi8(bytes, constant(pick)),
				      4);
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
// still have to be doubled and tripled.
struct LeadingMarked {
	unsigned char count, twice, thrice, unused;	// four bytes, so that the mask is the index as it is
};
constexpr std::array<LeadingMarked, 256> leading_marked_table()
{
	std::array<LeadingMarked, 256> table{};
	for (unsigned mask = 0; mask < 256; mask++) {
		unsigned char n = 0;
		while (n < 8 && (mask >> n & 1) != 0)
			n++;
		table[mask] = {n, static_cast<unsigned char>(2 * n), static_cast<unsigned char>(3 * n), 0};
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
// second byte is read again) ends them. Returns how many bytes it took,
// 16 where it took all eight pairs.
[[gnu::target("avx2,bmi")]] inline std::size_t put_pairs(const unsigned char **at_p, unsigned char **at_o)
{
	const __m256i entries = gather_entries(*at_p, PICK_PAIRS);
	const LeadingMarked &taken = LEADING_MARKED[marked<0>(entries)];
	put_threes(entries, *at_o);
	*at_p += taken.twice;
	*at_o += taken.thrice;
	return taken.twice;
}

// The same for half-width katakana, one byte each, among the 8 at p;
// returns how many it took.
[[gnu::target("avx2,bmi")]] inline std::size_t put_katakana(const unsigned char **at_p, unsigned char **at_o)
{
	const __m256i entries = gather_entries(*at_p, PICK_SINGLES);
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
// stop, which lies 48 bytes before the end: a step copies the ASCII in
// front, then takes the pairs behind it eight at a time, and where neither
// moved on takes the half-width katakana there eight at a time, or else
// the one character there. A step of Japanese text thus goes through the
// same few branches whatever it holds; it reads up to 48 bytes in front of
// where it begins and takes no more than it reads.
[[gnu::target("avx2,bmi")]] inline void convert_runs(const unsigned char **at_p, const unsigned char *stop,
						     unsigned char **at_o)
{
	const unsigned char *p = *at_p;
	unsigned char *o = *at_o;
	while (p < stop) {
		const std::size_t ascii = copy32_to_first_high(p, o);
		p += ascii;
		o += ascii;
		const std::size_t pairs = put_pairs(&p, &o);
		if (pairs == 16) {
			while (p < stop && put_pairs(&p, &o) == 16)
				;
		} else if ((ascii | pairs) == 0 && put_katakana(&p, &o) == 0) {
			p += put_character(p[0], p[1], &o);
		}
	}
	*at_p = p;
	*at_o = o;
}
#endif

// The conversion, with or without the pairs eight at a time.
template <bool eight_pairs>
[[gnu::always_inline]] inline std::size_t convert(const unsigned char *from, std::size_t n, unsigned char *held,
						  unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
#ifdef SJISCAST_HAVE_SSE2
	const unsigned char *last_pairs = n >= 16 ? end - 15 : from;	// 16 bytes are there in front of it
#endif
	unsigned char *o = to;
	if (*held != 0 && p < end) {
		// The second byte of the pair begun before, or an ASCII byte that
		// is read again.
		p += put_character(*held, *p, &o) - 1;
		*held = 0;
	}
#ifdef SJISCAST_HAVE_SSE2
	if (eight_pairs && n > 48)
		convert_runs(&p, end - 48, &o);
#endif
	while (p < end) {
		// A stretch of ASCII, a step at a time.
#ifdef SJISCAST_HAVE_SSE2
		const std::size_t k = eight_pairs ? copy32_to_first_high(p, o) : copy32_to_first_high_plain(p, o);
#else
		const std::size_t k = copy32_to_first_high_plain(p, o);
#endif
		p += k;
		o += k;
		if (p >= end) {
			o -= p - end;	// the copy's bytes behind the end do not count
			break;
		}
		// Then the characters of 0x80 or more behind it: runs of pairs
		// eight at a time, and one after another.
		for (;;) {
#ifdef SJISCAST_HAVE_SSE2
			if (eight_pairs && p < last_pairs) {
				if (put_pairs(&p, &o) == 16)
					continue;
				// Fewer than eight: the byte behind them is still in front of
				// the end's last.
				if (*p < 0x80)
					break;
				p += put_character(p[0], p[1], &o);
				continue;
			}
#endif
			if (p + 1 >= end || *p < 0x80)
				break;
			p += put_character(p[0], p[1], &o);
		}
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
	for (unsigned first = 0x80; first < 256; first++) {
		unsigned char lead = static_cast<unsigned char>(first);
		for (unsigned second = 0; second < 256; second++) {
			if (!is_sjis_lead_byte(lead)) {
				set_entry(first, second, single_byte(lead), 1);
				continue;
			}
			std::uint32_t c = pair_code_point(lead, static_cast<unsigned char>(second));
			set_entry(first, second, c != 0 ? c : REPLACEMENT_CHARACTER, c != 0 || second >= 0x80 ? 2 : 1);
		}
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
