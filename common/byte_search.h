// SPDX-License-Identifier: MIT
// Searches that let the scanners skip over the bytes that need nothing:
// the first byte of a small set, and the length of a run of one byte or
// one byte pair. On x86-64 they test sixteen bytes at a time with SSE2;
// the portable forms, which every system has, give the same answers and
// are what a build with SJISCAST_PORTABLE uses.

#ifndef COMMON_BYTE_SEARCH_H
#define COMMON_BYTE_SEARCH_H

#include <cstddef>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SJISCAST_PORTABLE)
#define SJISCAST_HAVE_SSE2 1
#include <emmintrin.h>
#endif

// The first byte in [p, end) that is one of a, b, c, d and e, or end.
inline const unsigned char *find_first_of5_portable(const unsigned char *p, const unsigned char *end,
						      unsigned char a, unsigned char b, unsigned char c,
						      unsigned char d, unsigned char e)
{
	for (; p < end; p++) {
		unsigned char x = *p;
		if (x == a || x == b || x == c || x == d || x == e)
			return p;
	}
	return end;
}

// How many bytes at p, up to end, are b.
inline std::size_t span_of_byte_portable(const unsigned char *p, const unsigned char *end, unsigned char b)
{
	const unsigned char *q = p;
	while (q < end && *q == b)
		q++;
	return static_cast<std::size_t>(q - p);
}

// How many whole pairs x y follow each other at p, up to end.
inline std::size_t span_of_pair_portable(const unsigned char *p, const unsigned char *end, unsigned char x,
					 unsigned char y)
{
	const unsigned char *q = p;
	while (end - q >= 2 && q[0] == x && q[1] == y)
		q += 2;
	return static_cast<std::size_t>(q - p) / 2;
}

// How many bytes at p, up to end, are decimal digits.
inline std::size_t span_of_digits_portable(const unsigned char *p, const unsigned char *end)
{
	const unsigned char *q = p;
	while (q < end && static_cast<unsigned char>(*q - '0') <= 9)
		q++;
	return static_cast<std::size_t>(q - p);
}

// How many of the 32 bytes at p come before the first comma, double quote,
// control byte up to CR (NUL, LF and CR among them) or byte of 0x80 or
// more: the plain ASCII that a character field may hold. 32 when there is
// none.
inline std::size_t span_of_plain32_portable(const unsigned char *p)
{
	std::size_t n = 0;
	while (n < 32 && p[n] < 0x80 && p[n] > '\r' && p[n] != ',' && p[n] != '"')
		n++;
	return n;
}

// Copies the 32 bytes at p to `to` and returns a mask of those among them
// that are at most `low`, or equal to `also`, bit i for byte i: a copy and
// a search in one step. A test of "at most" takes the few control bytes
// that matter with one comparison; the caller passes over the others.
inline unsigned copy32_and_find_portable(const unsigned char *p, unsigned char *to, unsigned char low,
					 unsigned char also)
{
	std::memcpy(to, p, 32);
	unsigned mask = 0;
	for (unsigned i = 0; i < 32; i++)
		mask |= static_cast<unsigned>(p[i] <= low || p[i] == also) << i;
	return mask;
}

// The index of the lowest bit that is set in a mask that is not 0.
inline std::size_t lowest_bit(unsigned mask)
{
	return static_cast<std::size_t>(__builtin_ctz(mask));
}

#ifdef SJISCAST_HAVE_SSE2

// Whether the passes that copy and search 32 bytes a step pay here: where
// the step is a few vector instructions, not a loop.
constexpr bool WIDE_STEPS_PAY = true;

inline __m128i load16(const unsigned char *p)
{
	return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline const unsigned char *find_first_of5_sse2(const unsigned char *p, const unsigned char *end,
						  unsigned char a, unsigned char b, unsigned char c,
						  unsigned char d, unsigned char e)
{
	const __m128i va = _mm_set1_epi8(static_cast<char>(a));
	const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
	const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
	const __m128i vd = _mm_set1_epi8(static_cast<char>(d));
	const __m128i ve = _mm_set1_epi8(static_cast<char>(e));
	while (end - p >= 16) {
		__m128i x = load16(p);
		__m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
					   _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
		int mask = _mm_movemask_epi8(_mm_or_si128(hit, _mm_cmpeq_epi8(x, ve)));
		if (mask != 0)
			return p + __builtin_ctz(static_cast<unsigned>(mask));
		p += 16;
	}
	return find_first_of5_portable(p, end, a, b, c, d, e);
}

inline std::size_t span_of_byte_sse2(const unsigned char *p, const unsigned char *end, unsigned char b)
{
	const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
	const unsigned char *q = p;
	while (end - q >= 16) {
		unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(q), vb)));
		if (mask != 0xFFFF)
			return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(~mask));
		q += 16;
	}
	return static_cast<std::size_t>(q - p) + span_of_byte_portable(q, end, b);
}

inline std::size_t span_of_pair_sse2(const unsigned char *p, const unsigned char *end, unsigned char x,
				     unsigned char y)
{
	const __m128i pattern = _mm_set1_epi16(static_cast<short>(x | y << 8));
	const unsigned char *q = p;
	while (end - q >= 16) {
		unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(q), pattern)));
		if (mask != 0xFFFF) {
			// Whole pairs only: both bytes of a pair must match.
			unsigned same = ~mask & 0xFFFF;
			return static_cast<std::size_t>(q - p) / 2 + static_cast<std::size_t>(__builtin_ctz(same)) / 2;
		}
		q += 16;
	}
	return static_cast<std::size_t>(q - p) / 2 + span_of_pair_portable(q, end, x, y);
}

inline std::size_t span_of_digits_sse2(const unsigned char *p, const unsigned char *end)
{
	const __m128i zero = _mm_set1_epi8('0');
	const __m128i nine = _mm_set1_epi8(9);
	const unsigned char *q = p;
	while (end - q >= 16) {
		__m128i offset = _mm_sub_epi8(load16(q), zero);
		__m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset);
		unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(digit));
		if (mask != 0xFFFF)
			return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(~mask));
		q += 16;
	}
	return static_cast<std::size_t>(q - p) + span_of_digits_portable(q, end);
}

inline const unsigned char *find_first_of5(const unsigned char *p, const unsigned char *end, unsigned char a,
					   unsigned char b, unsigned char c, unsigned char d, unsigned char e)
{
	return find_first_of5_sse2(p, end, a, b, c, d, e);
}

// The bytes of x that end plain ASCII: those up to CR (NUL, LF and CR
// among them, and the other controls, which are rare), a comma, a double
// quote, and 0x80 or more.
inline unsigned plain_stops16(__m128i x)
{
	__m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8('\r')), x);
	__m128i hit = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(',')),
							 _mm_cmpeq_epi8(x, _mm_set1_epi8('"'))));
	return static_cast<unsigned>(_mm_movemask_epi8(hit) | _mm_movemask_epi8(x));	// the top bit: 0x80 or more
}

inline std::size_t span_of_plain32_sse2(const unsigned char *p)
{
	unsigned stops = plain_stops16(load16(p));
	if (stops == 0)
		stops = plain_stops16(load16(p + 16)) << 16;
	return stops == 0 ? 32 : static_cast<std::size_t>(__builtin_ctz(stops));
}

inline std::size_t span_of_plain32(const unsigned char *p)
{
	return span_of_plain32_sse2(p);
}

inline unsigned copy32_and_find(const unsigned char *p, unsigned char *to, unsigned char low, unsigned char also)
{
	const __m128i vlow = _mm_set1_epi8(static_cast<char>(low));
	const __m128i valso = _mm_set1_epi8(static_cast<char>(also));
	__m128i x = load16(p);
	__m128i y = load16(p + 16);
	_mm_storeu_si128(reinterpret_cast<__m128i *>(to), x);
	_mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), y);
	__m128i hx = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, vlow), x), _mm_cmpeq_epi8(x, valso));
	__m128i hy = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(y, vlow), y), _mm_cmpeq_epi8(y, valso));
	return static_cast<unsigned>(_mm_movemask_epi8(hx)) | static_cast<unsigned>(_mm_movemask_epi8(hy)) << 16;
}

inline std::size_t span_of_digits(const unsigned char *p, const unsigned char *end)
{
	return span_of_digits_sse2(p, end);
}

inline std::size_t span_of_byte(const unsigned char *p, const unsigned char *end, unsigned char b)
{
	return span_of_byte_sse2(p, end, b);
}

inline std::size_t span_of_pair(const unsigned char *p, const unsigned char *end, unsigned char x,
				unsigned char y)
{
	return span_of_pair_sse2(p, end, x, y);
}

#else

constexpr bool WIDE_STEPS_PAY = false;

inline unsigned copy32_and_find(const unsigned char *p, unsigned char *to, unsigned char low, unsigned char also)
{
	return copy32_and_find_portable(p, to, low, also);
}

inline std::size_t span_of_plain32(const unsigned char *p)
{
	return span_of_plain32_portable(p);
}

inline std::size_t span_of_digits(const unsigned char *p, const unsigned char *end)
{
	return span_of_digits_portable(p, end);
}

inline const unsigned char *find_first_of5(const unsigned char *p, const unsigned char *end, unsigned char a,
					   unsigned char b, unsigned char c, unsigned char d, unsigned char e)
{
	return find_first_of5_portable(p, end, a, b, c, d, e);
}

inline std::size_t span_of_byte(const unsigned char *p, const unsigned char *end, unsigned char b)
{
	return span_of_byte_portable(p, end, b);
}

inline std::size_t span_of_pair(const unsigned char *p, const unsigned char *end, unsigned char x,
				unsigned char y)
{
	return span_of_pair_portable(p, end, x, y);
}

#endif

#endif
