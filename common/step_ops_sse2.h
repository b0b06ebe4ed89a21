// SPDX-License-Identifier: MIT
// The SSE2 form of the steps' operations, 16 bytes a register; through
// emscripten's SSE2 headers, WebAssembly's SIMD128 too.

#ifndef COMMON_STEP_OPS_SSE2_H
#define COMMON_STEP_OPS_SSE2_H

#include <cstring>
#include <immintrin.h>

namespace sse2_steps {

// Unaligned, so p may be any address with 16 readable bytes.
inline __m128i load16(const unsigned char *p)
{
	return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store16(unsigned char *to, __m128i x)
{
	_mm_storeu_si128(reinterpret_cast<__m128i *>(to), x);
}

inline __m128i byte16(unsigned char b)
{
	return _mm_set1_epi8(static_cast<char>(b));
}

// One bit for each byte's top bit, byte 0 lowest. Bits 16 and up are 0, which lets the masks of
// several registers be joined by a plain or.
inline unsigned bits16(__m128i x)
{
	return static_cast<unsigned>(_mm_movemask_epi8(x));
}

inline unsigned mask32(__m128i lo, __m128i hi)
{
	return bits16(lo) | bits16(hi) << 16;
}

inline std::uint64_t mask64(unsigned lo, unsigned hi)
{
	// hi is widened first, since a shift by 32 is undefined for a 32-bit value.
	return lo | static_cast<std::uint64_t>(hi) << 32;
}

inline __m128i find16(__m128i x, __m128i low, __m128i a, __m128i b)
{
	// SSE2 has no unsigned comparison of bytes for order. The smaller of x and low is x itself
	// just where x is at most low, so equality with x answers it, for bytes from 80 on too.
	__m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(x, low), x);
	return _mm_or_si128(at_most, _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)));
}

// Flipping bit 5 makes the two ranges of lead-byte values one, A1-BF and
// C0-DC: 3C values from A1 on, which moved down to -80 are the signed
// bytes below -80 + 3C.
inline __m128i leads16(__m128i x)
{
	// The constant is negative and is cut to the byte DF; adding it wraps and so takes A1 away and
	// adds 80. E0 flips to C0 and comes to 9F, inside the range; A0 flips to 80 and comes to 5F,
	// outside.
	__m128i t = _mm_add_epi8(_mm_xor_si128(x, byte16(0x20)), byte16(0x80 - 0xA1));
	// The comparison is signed, which is why the range was moved to begin at -80, the lowest
	// value: a single test then has no lower end to check.
	return _mm_cmpgt_epi8(_mm_set1_epi8(-0x80 + 0x3C), t);
}

// '<' and '>' differ in bit 1 alone.
inline __m128i escapes16(__m128i x)
{
	// The or moves '<' onto '>'; only these two bytes give '>' after it, so nothing else is taken
	// in.
	__m128i angle = _mm_cmpeq_epi8(_mm_or_si128(x, byte16(2)), byte16('>'));
	return _mm_or_si128(angle, _mm_cmpeq_epi8(x, byte16('&')));
}

inline __m128i line_stops16(__m128i x, bool escapes)
{
	__m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, byte16(0x0A)), _mm_cmpeq_epi8(x, byte16(0x0D))),
				     _mm_cmpeq_epi8(x, _mm_setzero_si128()));
	return escapes ? _mm_or_si128(stops, escapes16(x)) : stops;
}

// Needs 17 readable bytes, one more than the register, to see what follows the last one.
inline __m128i odd_line_bytes16(const unsigned char *p)
{
	const __m128i x = load16(p);
	// FF where exactly one holds: this byte is a CR, or the next is a line feed. A whole CR LF
	// cancels out at its CR, and its line feed is judged by what comes after it.
	const __m128i lone = _mm_xor_si128(_mm_cmpeq_epi8(x, byte16(0x0D)), _mm_cmpeq_epi8(load16(p + 1), byte16(0x0A)));
	// A NUL counts as odd whatever follows it.
	return _mm_or_si128(lone, _mm_cmpeq_epi8(x, _mm_setzero_si128()));
}

// The 16 bits of a mask from `at` on as 16 bytes, each FF or 0: its
// first byte spread over bytes 0-7, its second over 8-15, and each byte
// there tested for its own bit.
inline __m128i bytes_of16(std::uint64_t mask, unsigned at)
{
	// The shift comes before the and, so this is bits at to at + 15, in the lowest two bytes of
	// the register.
	__m128i v = _mm_cvtsi32_si128(static_cast<int>(mask >> at & 0xFFFF));
	// SSE2 has no shuffle of single bytes, so the two mask bytes A and B are spread by doubling: A
	// A B B here, then four of each.
	v = _mm_unpacklo_epi8(v, v);
	v = _mm_unpacklo_epi16(v, v);
	// 0x50 picks the 32-bit parts 0, 0, 1, 1, which makes it eight of A and then eight of B.
	v = _mm_shuffle_epi32(v, 0x50);
	const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
	// Each byte keeps only its own bit, and comparing with that bit makes it FF or 0. For a mask
	// of 0200 at 0, B is 02, and of bytes 8 to 15 only byte 9 tests for 02.
	return _mm_cmpeq_epi8(_mm_and_si128(v, bit), bit);
}

// SSE2 has no blend instruction, so x is kept where `where` is 0 and b put in where it is FF. Each
// byte of `where` must be wholly one or the other, or bits of x and b would mix.
inline __m128i set_where16(__m128i x, __m128i where, unsigned char b)
{
	return _mm_or_si128(_mm_andnot_si128(where, x), _mm_and_si128(where, byte16(b)));
}

// A mask of 64 bits from one made for each register of 16 bytes.
template <typename Mask16> inline std::uint64_t mask64_of(const unsigned char *p, Mask16 mask16)
{
	// mask16 is given the address, not a loaded register, so that a test may also read the byte
	// behind its 16.
	std::uint64_t mask = 0;
	for (unsigned at = 0; at < WIDE_STEP; at += 16)
		mask |= static_cast<std::uint64_t>(bits16(mask16(p + at))) << at;
	return mask;
}

} // namespace sse2_steps

template <> inline unsigned find32<SSE2_FORM>(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	using namespace sse2_steps;
	const __m128i vlow = byte16(low), va = byte16(a), vb = byte16(b);
	return mask32(find16(load16(p), vlow, va, vb), find16(load16(p + 16), vlow, va, vb));
}

template <>
inline unsigned copy32_and_find<SSE2_FORM>(const unsigned char *p, unsigned char *to, unsigned char low,
					   unsigned char a, unsigned char b)
{
	using namespace sse2_steps;
	const __m128i vlow = byte16(low), va = byte16(a), vb = byte16(b);
	// Both registers are loaded before either is stored, so the mask describes the bytes as they
	// were before the copy.
	__m128i x = load16(p);
	__m128i y = load16(p + 16);
	store16(to, x);
	store16(to + 16, y);
	return mask32(find16(x, vlow, va, vb), find16(y, vlow, va, vb));
}

template <> inline unsigned equal32<SSE2_FORM>(const unsigned char *p, unsigned char b)
{
	using namespace sse2_steps;
	const __m128i vb = byte16(b);
	return mask32(_mm_cmpeq_epi8(load16(p), vb), _mm_cmpeq_epi8(load16(p + 16), vb));
}

template <> inline unsigned pairs32<SSE2_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	using namespace sse2_steps;
	// The low byte comes first in memory, so x falls on the even places and y on the odd ones. p +
	// 16 is an even distance on, so the same pattern serves both registers.
	const __m128i pattern = _mm_set1_epi16(static_cast<short>(x | y << 8));
	return mask32(_mm_cmpeq_epi8(load16(p), pattern), _mm_cmpeq_epi8(load16(p + 16), pattern));
}

template <> inline unsigned range32<SSE2_FORM>(const unsigned char *p, unsigned char lo, unsigned char hi)
{
	using namespace sse2_steps;
	const __m128i vlo = byte16(lo);
	// The subtraction of lo below wraps, so bytes under lo become large and fail together with
	// those above hi: for A1 to DF the span is 3E, and A0 becomes FF. With lo above hi the span
	// itself would wrap.
	const __m128i span = byte16(static_cast<unsigned char>(hi - lo));
	__m128i x = _mm_sub_epi8(load16(p), vlo);
	__m128i y = _mm_sub_epi8(load16(p + 16), vlo);
	return mask32(_mm_cmpeq_epi8(_mm_min_epu8(x, span), x), _mm_cmpeq_epi8(_mm_min_epu8(y, span), y));
}

template <> inline unsigned leads32<SSE2_FORM>(const unsigned char *p)
{
	using namespace sse2_steps;
	return mask32(leads16(load16(p)), leads16(load16(p + 16)));
}

template <> inline unsigned escapes32<SSE2_FORM>(const unsigned char *p)
{
	using namespace sse2_steps;
	return mask32(escapes16(load16(p)), escapes16(load16(p + 16)));
}

template <> inline unsigned high32<SSE2_FORM>(const unsigned char *p)
{
	using namespace sse2_steps;
	return mask32(load16(p), load16(p + 16));	// the top bit of each byte
}

template <>
inline std::uint64_t find64<SSE2_FORM>(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	// find32's two masks are laid side by side, the second for bytes 32 to 63.
	return sse2_steps::mask64(find32<SSE2_FORM>(p, low, a, b), find32<SSE2_FORM>(p + 32, low, a, b));
}

template <> inline std::uint64_t high64<SSE2_FORM>(const unsigned char *p)
{
	return sse2_steps::mask64(high32<SSE2_FORM>(p), high32<SSE2_FORM>(p + 32));
}

template <> inline std::uint64_t leads64<SSE2_FORM>(const unsigned char *p)
{
	return sse2_steps::mask64(leads32<SSE2_FORM>(p), leads32<SSE2_FORM>(p + 32));
}

template <> inline std::uint64_t escapes64<SSE2_FORM>(const unsigned char *p)
{
	return sse2_steps::mask64(escapes32<SSE2_FORM>(p), escapes32<SSE2_FORM>(p + 32));
}

template <> inline std::uint64_t equal64<SSE2_FORM>(const unsigned char *p, unsigned char b)
{
	using namespace sse2_steps;
	return mask64_of(p, [=](const unsigned char *q) { return _mm_cmpeq_epi8(load16(q), byte16(b)); });
}

template <> inline std::uint64_t followed64<SSE2_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	using namespace sse2_steps;
	return mask64_of(p, [=](const unsigned char *q) {
		// The load at q + 1 crosses into the next 16 bytes, so a pair split between two registers
		// is still found; the last one reads p + 64.
		return _mm_and_si128(_mm_cmpeq_epi8(load16(q), byte16(x)), _mm_cmpeq_epi8(load16(q + 1), byte16(y)));
	});
}

template <> inline std::uint64_t line_stops64<SSE2_FORM>(const unsigned char *p, bool escapes)
{
	using namespace sse2_steps;
	return mask64_of(p, [=](const unsigned char *q) { return line_stops16(load16(q), escapes); });
}

template <> inline bool has_odd_line_byte64<SSE2_FORM>(const unsigned char *p)
{
	using namespace sse2_steps;
	// The four results are joined first because only whether there is an odd byte matters, not
	// where. The last part reads the byte at p + 64.
	const __m128i odd = _mm_or_si128(_mm_or_si128(odd_line_bytes16(p), odd_line_bytes16(p + 16)),
					 _mm_or_si128(odd_line_bytes16(p + 32), odd_line_bytes16(p + 48)));
	return _mm_movemask_epi8(odd) != 0;
}

template <>
inline void blend3_64<SSE2_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m1, unsigned char b1,
				 std::uint64_t m2, unsigned char b2, std::uint64_t m3, unsigned char b3)
{
	using namespace sse2_steps;
	// Each 16 bytes are loaded, changed and stored before the next are loaded, so o may be p
	// itself, but must not overlap it at another distance.
	for (unsigned at = 0; at < WIDE_STEP; at += 16) {
		__m128i x = load16(p + at);
		x = set_where16(x, bytes_of16(m1, at), b1);
		x = set_where16(x, bytes_of16(m2, at), b2);
		// The third mask is applied last and so would win over the other two where they overlap.
		store16(o + at, set_where16(x, bytes_of16(m3, at), b3));
	}
}

template <> inline void blend1_64<SSE2_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m, unsigned char b)
{
	using namespace sse2_steps;
	// Every register is stored, also one whose 16 mask bits are all 0; its bytes are then simply
	// copied.
	for (unsigned at = 0; at < WIDE_STEP; at += 16)
		store16(o + at, set_where16(load16(p + at), bytes_of16(m, at), b));
}

#endif
