// SPDX-License-Identifier: MIT
// The UTF-8 validation with AVX2, 64 bytes a step. Whether a byte may
// stand where it stands depends only on it and the three bytes in front of
// it, so a step looks at every byte and the byte in front of it at once:
// three table lookups, by the high and low half of the byte in front and
// the high half of the byte itself, each give the classes of error that
// the pair may be; a pair is wrong where all three agree on one. Behind a
// lead byte of three or four bytes, the second byte in front (and, of
// four, the third) tells where a continuation byte must follow one,
// which the table's "two continuation bytes" class then must and may
// only be. A step of ASCII only is valid unless the step in front ended
// inside a sequence.
//
// The last bytes are one more step, with NUL behind them, so that a
// sequence that the end cuts is an error. At an error the portable form
// takes over, from the sequence that the valid steps in front may have
// left open, and finds exactly where the valid bytes end; so it runs only
// where the input is not valid or its end cuts a sequence.

#include "common/utf8_input.h"

#ifdef SJISCAST_HAVE_AVX2

#include <immintrin.h>

namespace {

// The classes of error of a byte and the byte in front of it. OVERLONG_4
// and TOO_LARGE_1000 share a bit: one is F0, the other F5-FF, in front.
constexpr unsigned char TOO_SHORT = 1 << 0;	// a lead byte, then no continuation byte
constexpr unsigned char TOO_LONG = 1 << 1;	// ASCII, then a continuation byte
constexpr unsigned char OVERLONG_3 = 1 << 2;	// E0, then 80-9F
constexpr unsigned char TOO_LARGE = 1 << 3;	// F4-FF, then 90-BF
constexpr unsigned char SURROGATE = 1 << 4;	// ED, then A0-BF
constexpr unsigned char OVERLONG_2 = 1 << 5;	// C0 or C1, then a continuation byte
constexpr unsigned char TOO_LARGE_1000 = 1 << 6;	// F5-FF, then 80-8F
constexpr unsigned char OVERLONG_4 = 1 << 6;	// F0, then 80-8F
constexpr unsigned char TWO_CONTINUATIONS = 1 << 7;	// a continuation byte, then another

// The classes that the byte in front's high half does not decide.
constexpr unsigned char CARRY = TOO_SHORT | TOO_LONG | TWO_CONTINUATIONS;

// By the high half of the byte in front.
constexpr unsigned char FRONT_HIGH[16] = {
	TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,	// ASCII
	TWO_CONTINUATIONS, TWO_CONTINUATIONS, TWO_CONTINUATIONS, TWO_CONTINUATIONS,	// 80-BF
	TOO_SHORT | OVERLONG_2,								// C0-CF
	TOO_SHORT,									// D0-DF
	TOO_SHORT | OVERLONG_3 | SURROGATE,						// E0-EF
	TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4,				// F0-FF
};

// By the low half of the byte in front.
constexpr unsigned char FRONT_LOW[16] = {
	CARRY | OVERLONG_2 | OVERLONG_3 | OVERLONG_4,	// C0, E0, F0
	CARRY | OVERLONG_2,				// C1
	CARRY,
	CARRY,
	CARRY | TOO_LARGE,				// F4
	CARRY | TOO_LARGE | TOO_LARGE_1000,		// F5 and on
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,	// ED
	CARRY | TOO_LARGE | TOO_LARGE_1000,
	CARRY | TOO_LARGE | TOO_LARGE_1000,
};

// By the high half of the byte itself.
constexpr unsigned char BYTE_HIGH[16] = {
	TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,	// ASCII
	TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,	// 80-8F
	TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE,			// 90-9F
	TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | SURROGATE | TOO_LARGE,			// A0-AF
	TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | SURROGATE | TOO_LARGE,			// B0-BF
	TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,						// C0-FF
};

// The last bytes of a step that leave a sequence open: at least C0 in the
// last place, E0 in the one in front of it, F0 in the third last; so a
// byte above these is one.
constexpr unsigned char OPEN_ABOVE[32] = {
	0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
	0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF,
};

constexpr char PLACES[64] = {
	0,  1,	2,  3,	4,  5,	6,  7,	8,  9,	10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
	22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
	44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};

[[gnu::target("avx2")]] inline __m256i load32(const void *p)
{
	return _mm256_loadu_si256(static_cast<const __m256i *>(p));
}

// A table of 16 bytes in both lanes, for a lookup by half-bytes.
[[gnu::target("avx2")]] inline __m256i table16(const unsigned char *table)
{
	return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table)));
}

// The bytes that lie n places in front of each byte of `bytes`, the last
// ones of `front` for the first.
template <int n> [[gnu::target("avx2")]] inline __m256i in_front(__m256i bytes, __m256i front)
{
	return _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(front, bytes, 0x21), 16 - n);
}

struct Tables {
	__m256i front_high, front_low, byte_high, low_half, third_lead, fourth_lead, open_above;
};

[[gnu::target("avx2")]] inline Tables tables()
{
	return {table16(FRONT_HIGH),
		table16(FRONT_LOW),
		table16(BYTE_HIGH),
		_mm256_set1_epi8(0x0F),
		_mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)),
		_mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)),
		load32(OPEN_ABOVE)};
}

[[gnu::target("avx2")]] inline __m256i high_halves(__m256i x, const Tables &t)
{
	return _mm256_and_si256(_mm256_srli_epi16(x, 4), t.low_half);
}

// Nonzero where the 32 bytes, behind the 32 of `front`, are not valid.
[[gnu::target("avx2")]] inline __m256i errors32(__m256i bytes, __m256i front, const Tables &t)
{
	__m256i front1 = in_front<1>(bytes, front);
	__m256i classes = _mm256_and_si256(
		_mm256_and_si256(_mm256_shuffle_epi8(t.front_high, high_halves(front1, t)),
				 _mm256_shuffle_epi8(t.front_low, _mm256_and_si256(front1, t.low_half))),
		_mm256_shuffle_epi8(t.byte_high, high_halves(bytes, t)));
	// A byte of 0x80 or more here where the second byte in front is E0 or
	// more, or the third F0 or more: a continuation must stand here.
	__m256i must_continue = _mm256_or_si256(_mm256_subs_epu8(in_front<2>(bytes, front), t.third_lead),
						_mm256_subs_epu8(in_front<3>(bytes, front), t.fourth_lead));
	return _mm256_xor_si256(_mm256_and_si256(must_continue, _mm256_set1_epi8(static_cast<char>(0x80))),
				classes);
}

[[gnu::target("avx2")]] inline bool is_ascii(__m256i a, __m256i b)
{
	return _mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0;
}

// Whether the 64 bytes a, b, not all ASCII, are valid behind the 32 of
// `front`.
[[gnu::target("avx2")]] inline bool step_is_valid(__m256i a, __m256i b, __m256i front, const Tables &t)
{
	__m256i errors = _mm256_or_si256(errors32(a, front, t), errors32(b, a, t));
	return _mm256_testz_si256(errors, errors);
}

// Whether the 32 bytes in front of a step of ASCII leave a sequence open.
[[gnu::target("avx2")]] inline bool leaves_open(__m256i front, const Tables &t)
{
	__m256i open = _mm256_subs_epu8(front, t.open_above);
	return !_mm256_testz_si256(open, open);
}

// Where the portable form takes over at `at`: at the first byte of the
// sequence that the valid bytes in front may leave open.
std::size_t sequence_start(const unsigned char *p, std::size_t at)
{
	for (std::size_t back = 1; back <= 3 && back <= at; back++) {
		unsigned char b = p[at - back];
		if (b >= 0xC0)
			return at - back;
		if (b < 0x80)
			break;
	}
	return at;
}

std::size_t valid_from(const unsigned char *p, std::size_t n, std::size_t at)
{
	std::size_t start = sequence_start(p, at);
	return start + valid_utf8_prefix_portable(p + start, n - start);
}

// From a step of ASCII on, over the steps of ASCII behind it in front of
// `stop`: the last of them.
[[gnu::target("avx2")]] inline const unsigned char *last_ascii_step(const unsigned char *q, const unsigned char *stop)
{
	while (q + 64 < stop && is_ascii(load32(q + 64), load32(q + 96)))
		q += 64;
	return q;
}

}	// namespace

[[gnu::target("avx2")]] std::size_t valid_utf8_prefix_avx2(const unsigned char *p, std::size_t n)
{
	const Tables t = tables();
	__m256i front = _mm256_setzero_si256();	// the 32 bytes in front of the step
	const unsigned char *at = p, *steps_end = p + n / 64 * 64;
	for (; at < steps_end; at += 64) {
		__m256i a = load32(at), b = load32(at + 32);
		if (is_ascii(a, b)) {
			if (leaves_open(front, t))
				break;
			at = last_ascii_step(at, steps_end);
			front = _mm256_setzero_si256();	// ASCII in front, as any ASCII would be
		} else if (step_is_valid(a, b, front, t)) {
			front = b;
		} else {
			break;
		}
	}
	if (at == steps_end) {
		// The last bytes, NUL behind them; a sequence that the end cuts
		// meets a NUL and is an error.
		__m256i left = _mm256_set1_epi8(static_cast<char>(p + n - at));
		__m256i a = _mm256_and_si256(load32(at), _mm256_cmpgt_epi8(left, load32(PLACES)));
		__m256i b = _mm256_and_si256(load32(at + 32), _mm256_cmpgt_epi8(left, load32(PLACES + 32)));
		if (is_ascii(a, b) ? !leaves_open(front, t) : step_is_valid(a, b, front, t))
			return n;
	}
	return valid_from(p, n, static_cast<std::size_t>(at - p));
}

#endif
