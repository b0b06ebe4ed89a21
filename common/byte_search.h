// SPDX-License-Identifier: MIT
// The masks of a 32-byte step (STEP): each primitive compares the STEP
// bytes at p at once and returns a mask of those that match, bit i for
// byte i. pagecast's passes step by one of them; gridcast's block marks
// put two together into a step of 64 bytes, and its fast loop checks a
// field of up to STEP bytes with one. Each has a portable form, the
// reference that the unit tests and the fuzz target hold the build's
// forms to, and on x86-64 an SSE2 form; a build with SJISCAST_PORTABLE
// uses the portable ones only. The STEP bytes at p must be readable: the
// text streams' blocks have slack behind their data for it, and a step
// that runs past the data meets the stop byte (NUL) there first.

#ifndef COMMON_BYTE_SEARCH_H
#define COMMON_BYTE_SEARCH_H

#include <cstddef>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SJISCAST_PORTABLE)
#define SJISCAST_HAVE_SSE2 1
#include <immintrin.h>
#endif

constexpr std::size_t STEP = 32;	// bytes a wide step compares, and copies, at once

// The portable forms.

// Bytes at most `low`, or equal to a or b. An "at most" takes NUL, LF and
// CR (and the few other control bytes, which the caller passes over) in
// one comparison.
inline unsigned find32_portable(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] <= low || p[i] == a || p[i] == b) << i;
	return mask;
}

// Bytes equal to b.
inline unsigned equal32_portable(const unsigned char *p, unsigned char b)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] == b) << i;
	return mask;
}

// Bytes that match the pattern x y x y ...: x at the even places, y at the
// odd ones.
inline unsigned pairs32_portable(const unsigned char *p, unsigned char x, unsigned char y)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] == (i % 2 == 0 ? x : y)) << i;
	return mask;
}

// Bytes from lo to hi.
inline unsigned range32_portable(const unsigned char *p, unsigned char lo, unsigned char hi)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] >= lo && p[i] <= hi) << i;
	return mask;
}

// Bytes with the value of a Shift-JIS lead byte: 81-9F and E0-FC.
inline unsigned leads32_portable(const unsigned char *p)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>((p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC)) << i;
	return mask;
}

// Bytes that a page for today's browsers writes as entities: <, > and &.
inline unsigned escapes32_portable(const unsigned char *p)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] == '<' || p[i] == '>' || p[i] == '&') << i;
	return mask;
}

// Bytes of 0x80 or more.
inline unsigned high32_portable(const unsigned char *p)
{
	unsigned mask = 0;
	for (unsigned i = 0; i < STEP; i++)
		mask |= static_cast<unsigned>(p[i] >= 0x80) << i;
	return mask;
}

#ifdef SJISCAST_HAVE_SSE2
inline __m128i load16(const unsigned char *p)
{
	return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store16(unsigned char *to, __m128i x)
{
	_mm_storeu_si128(reinterpret_cast<__m128i *>(to), x);
}

inline unsigned mask32(__m128i lo, __m128i hi)
{
	return static_cast<unsigned>(_mm_movemask_epi8(lo)) | static_cast<unsigned>(_mm_movemask_epi8(hi)) << 16;
}

inline __m128i find16(__m128i x, __m128i low, __m128i a, __m128i b)
{
	__m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(x, low), x);
	return _mm_or_si128(at_most, _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)));
}

// The lead-byte values and the bytes to escape among the bytes of one
// register, each byte FF where it is one: in 16 bytes with SSE2, and in 32
// with AVX2 for the callers that run where the processor has it.
//
// Flipping bit 5 makes the two ranges of lead-byte values one, A1-BF and
// C0-DC: 3C values from A1 on, which moved down to -80 are the signed
// bytes below -80 + 3C. '<' and '>' differ in bit 1 alone.
inline __m128i leads16(__m128i x)
{
	__m128i t = _mm_add_epi8(_mm_xor_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x80 - 0xA1));
	return _mm_cmpgt_epi8(_mm_set1_epi8(-0x80 + 0x3C), t);
}

inline __m128i escapes16(__m128i x)
{
	__m128i angle = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
	return _mm_or_si128(angle, _mm_cmpeq_epi8(x, _mm_set1_epi8('&')));
}

[[gnu::target("avx2")]] inline __m256i leads_avx2(__m256i x)
{
	__m256i t = _mm256_add_epi8(_mm256_xor_si256(x, _mm256_set1_epi8(0x20)), _mm256_set1_epi8(0x80 - 0xA1));
	return _mm256_cmpgt_epi8(_mm256_set1_epi8(-0x80 + 0x3C), t);
}

[[gnu::target("avx2")]] inline __m256i escapes_avx2(__m256i x)
{
	__m256i angle = _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(2)), _mm256_set1_epi8('>'));
	return _mm256_or_si256(angle, _mm256_cmpeq_epi8(x, _mm256_set1_epi8('&')));
}
#endif

// The forms a build uses.

inline unsigned find32(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
#ifdef SJISCAST_HAVE_SSE2
	const __m128i vlow = _mm_set1_epi8(static_cast<char>(low));
	const __m128i va = _mm_set1_epi8(static_cast<char>(a));
	const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
	return mask32(find16(load16(p), vlow, va, vb), find16(load16(p + 16), vlow, va, vb));
#else
	return find32_portable(p, low, a, b);
#endif
}

// Copies the STEP bytes at p to `to` (which may hold STEP bytes) and
// returns find32's mask of them: a copy and a search in one step.
inline unsigned copy32_and_find(const unsigned char *p, unsigned char *to, unsigned char low, unsigned char a,
				unsigned char b)
{
#ifdef SJISCAST_HAVE_SSE2
	const __m128i vlow = _mm_set1_epi8(static_cast<char>(low));
	const __m128i va = _mm_set1_epi8(static_cast<char>(a));
	const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
	__m128i x = load16(p);
	__m128i y = load16(p + 16);
	store16(to, x);
	store16(to + 16, y);
	return mask32(find16(x, vlow, va, vb), find16(y, vlow, va, vb));
#else
	std::memcpy(to, p, STEP);
	return find32_portable(p, low, a, b);
#endif
}

inline unsigned equal32(const unsigned char *p, unsigned char b)
{
#ifdef SJISCAST_HAVE_SSE2
	const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
	return mask32(_mm_cmpeq_epi8(load16(p), vb), _mm_cmpeq_epi8(load16(p + 16), vb));
#else
	return equal32_portable(p, b);
#endif
}

inline unsigned pairs32(const unsigned char *p, unsigned char x, unsigned char y)
{
#ifdef SJISCAST_HAVE_SSE2
	const __m128i pattern = _mm_set1_epi16(static_cast<short>(x | y << 8));
	return mask32(_mm_cmpeq_epi8(load16(p), pattern), _mm_cmpeq_epi8(load16(p + 16), pattern));
#else
	return pairs32_portable(p, x, y);
#endif
}

inline unsigned range32(const unsigned char *p, unsigned char lo, unsigned char hi)
{
#ifdef SJISCAST_HAVE_SSE2
	const __m128i vlo = _mm_set1_epi8(static_cast<char>(lo));
	const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
	__m128i x = _mm_sub_epi8(load16(p), vlo);
	__m128i y = _mm_sub_epi8(load16(p + 16), vlo);
	return mask32(_mm_cmpeq_epi8(_mm_min_epu8(x, span), x), _mm_cmpeq_epi8(_mm_min_epu8(y, span), y));
#else
	return range32_portable(p, lo, hi);
#endif
}

inline unsigned leads32(const unsigned char *p)
{
#ifdef SJISCAST_HAVE_SSE2
	return mask32(leads16(load16(p)), leads16(load16(p + 16)));
#else
	return leads32_portable(p);
#endif
}

inline unsigned escapes32(const unsigned char *p)
{
#ifdef SJISCAST_HAVE_SSE2
	return mask32(escapes16(load16(p)), escapes16(load16(p + 16)));
#else
	return escapes32_portable(p);
#endif
}

inline unsigned high32(const unsigned char *p)
{
#ifdef SJISCAST_HAVE_SSE2
	return mask32(load16(p), load16(p + 16));	// the top bit of each byte
#else
	return high32_portable(p);
#endif
}

// Counting in masks.

// The place of the lowest bit that is set in a mask that is not 0.
inline std::size_t lowest_bit(unsigned mask)
{
	return static_cast<std::size_t>(__builtin_ctz(mask));
}

// How many of the bits from the lowest up are clear, or set: a count of
// bytes from the step's first on, up to STEP.
inline std::size_t low_zeros(unsigned mask)
{
	return mask == 0 ? STEP : lowest_bit(mask);
}

inline std::size_t low_ones(unsigned mask)
{
	return low_zeros(~mask);
}

#endif
