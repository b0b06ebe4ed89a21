// SPDX-License-Identifier: MIT

#include "common/sjis_unicode.h"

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
// last byte their count and, four bits up, how many of the two bytes the
// character takes. So a pair, a half-width katakana, a lone byte and a
// pair that is none (whose ASCII second byte is read again) all go out as
// one load and one four-byte copy, the fourth byte written over by the
// next character. Made once from the table of code points.
constexpr std::size_t COUNTS = 3;	// the entry's byte that holds the counts
unsigned char utf8_of[256 * 256][4];

void set_entry(unsigned first, unsigned second, std::uint32_t c, unsigned taken)
{
	unsigned char *entry = utf8_of[first << 8 | second];
	std::size_t n = put_utf8(c, entry);
	entry[COUNTS] = static_cast<unsigned char>(n | taken << 4);
}

// The character that a byte of 0x80 or more and the byte after it begin,
// to *o; returns how many of the two it takes.
inline std::size_t put_character(unsigned char first, unsigned char second, unsigned char **o)
{
	const unsigned char *entry = utf8_of[static_cast<unsigned>(first) << 8 | second];
	std::memcpy(*o, entry, 4);
	*o += entry[COUNTS] & 0x0F;
	return entry[COUNTS] >> 4;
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
// The pairs among the 16 bytes at p, where the processor has AVX2: the
// entries of the eight two bytes there gathered at once, and of the
// leading ones that are pairs of three UTF-8 bytes, as the most are, the
// UTF-8 written at *o with the entries' fourth bytes dropped. Each being a
// pair, the next begins two bytes on, so they are the characters there;
// the first that is something else (a byte that stands alone, a pair of
// fewer UTF-8 bytes, one whose second byte is read again) ends them.
// Returns how many it took, eight where it took them all.
// The wide step's constants, loaded where they are used rather than made
// anew at every step. PICK makes each pair's index, its first byte the
// high one, pairs 0-3 in the low lane and 4-7 in the high one; DROP packs
// each lane's four entries into 12 bytes.
alignas(32) const signed char PICK[32] = {1,  0,  -1, -1, 3,  2,  -1, -1, 5,  4,  -1, -1, 7,  6,  -1, -1,
					  9,  8,  -1, -1, 11, 10, -1, -1, 13, 12, -1, -1, 15, 14, -1, -1};
alignas(32) const signed char DROP[32] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
					  0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
alignas(32) const std::uint32_t COUNTS_OF[8] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
						0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
alignas(32) const std::uint32_t THREE_OF_TWO[8] = {0x23000000, 0x23000000, 0x23000000, 0x23000000,
						   0x23000000, 0x23000000, 0x23000000, 0x23000000};	// three bytes out, two taken

[[gnu::target("avx2")]] inline __m256i constant(const void *bytes)
{
	return _mm256_load_si256(static_cast<const __m256i *>(bytes));
}

[[gnu::target("avx2,bmi")]] inline std::size_t put_pairs(const unsigned char **at_p, unsigned char **at_o)
{
	const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(*at_p)));
	const __m256i entries =
	    _mm256_i32gather_epi32(reinterpret_cast<const int *>(utf8_of), _mm256_shuffle_epi8(bytes, constant(PICK)), 4);
	const __m256i counts = _mm256_and_si256(entries, constant(COUNTS_OF));
	const unsigned pairs =
	    ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(counts, constant(THREE_OF_TWO))));
	const std::size_t taken = _tzcnt_u32(pairs) / 4;	// eight where all are
	const __m256i packed = _mm256_shuffle_epi8(entries, constant(DROP));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(*at_o), _mm256_castsi256_si128(packed));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(*at_o + 12), _mm256_extracti128_si256(packed, 1));
	*at_p += 2 * taken;
	*at_o += 3 * taken;
	return taken;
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
				if (put_pairs(&p, &o) == 8)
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
