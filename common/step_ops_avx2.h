// SPDX-License-Identifier: MIT
// The AVX2 form of the 64-byte steps' operations, 32 bytes a register, for
// the processors that have it. Each is compiled for AVX2 and is inlined
// only into a form's entry point that is compiled for it too.

#ifndef COMMON_STEP_OPS_AVX2_H
#define COMMON_STEP_OPS_AVX2_H

#include <immintrin.h>

namespace avx2_steps {

// The load is unaligned, so p may be any address, but all 32 bytes from it on must be readable.
[[gnu::target("avx2")]] inline __m256i load32(const unsigned char *p)
{
	return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

[[gnu::target("avx2")]] inline __m256i byte32(unsigned char b)
{
	return _mm256_set1_epi8(static_cast<char>(b));
}

// Takes the top bit of each byte, bit i for byte i. A comparison's FF gives 1 and its 0 gives 0;
// bytes of text passed in as they are give 1 from 0x80 on.
[[gnu::target("avx2")]] inline unsigned bits32(__m256i x)
{
	return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

// As sse2_steps::leads16 and escapes16, 32 bytes at once.
[[gnu::target("avx2")]] inline __m256i leads_of(__m256i x)
{
	// The sum wraps within its byte. 81 flips to A1 and moves to 80, the lowest signed value; FC
	// flips to DC and moves to BB, which is -69.
	__m256i t = _mm256_add_epi8(_mm256_xor_si256(x, byte32(0x20)), byte32(0x80 - 0xA1));
	// The limit is -68 and the comparison is strict and signed, so FC at -69 is the last value in.
	// FD comes to BC, just -68, and A0 to 5F, a positive number; both stay out.
	return _mm256_cmpgt_epi8(_mm256_set1_epi8(-0x80 + 0x3C), t);
}

[[gnu::target("avx2")]] inline __m256i escapes_of(__m256i x)
{
	// Setting bit 1 turns '<' (3C) into '>' (3E) and leaves '>' as it is. No other byte becomes 3E
	// by it, so one comparison finds both.
	__m256i angle = _mm256_cmpeq_epi8(_mm256_or_si256(x, byte32(2)), byte32('>'));
	return _mm256_or_si256(angle, _mm256_cmpeq_epi8(x, byte32('&')));
}

// Reads 33 bytes, the last being the one behind the register. A line feed without its CR is marked
// at the byte in front of it, so one at p itself is not seen here.
[[gnu::target("avx2")]] inline __m256i odd_line_bytes_of(const unsigned char *p)
{
	const __m256i x = load32(p);
	// Both comparisons hold at the CR of a CR LF and neither holds at an ordinary byte, and the
	// exclusive or gives 0 for both cases. It gives FF if just one holds: a CR before something
	// else, or another byte before a line feed.
	const __m256i lone = _mm256_xor_si256(_mm256_cmpeq_epi8(x, byte32(0x0D)), _mm256_cmpeq_epi8(load32(p + 1), byte32(0x0A)));
	return _mm256_or_si256(lone, _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
}

// A mask of 64 bits from the masks of its two registers.
[[gnu::target("avx2")]] inline std::uint64_t mask64(__m256i low, __m256i high)
{
	// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
	return bits32(low) | static_cast<std::uint64_t>(bits32(high)) << 32;
}

[[gnu::target("avx2")]] inline __m256i find_of(__m256i x, unsigned char low, unsigned char a, unsigned char b)
{
	// AVX2 compares bytes for greater only as signed numbers, which would take 80 and up as small.
	// The unsigned minimum equals x just where x is at most low: with low 0D, 0A stays 0A and
	// matches, while 80 becomes 0D and does not.
	const __m256i at_most = _mm256_cmpeq_epi8(_mm256_min_epu8(x, byte32(low)), x);
	return _mm256_or_si256(at_most, _mm256_or_si256(_mm256_cmpeq_epi8(x, byte32(a)), _mm256_cmpeq_epi8(x, byte32(b))));
}

// The second load is one byte further on, so each place holds its right-hand neighbour. The byte
// at p + 32 must be readable.
[[gnu::target("avx2")]] inline __m256i followed_of(const unsigned char *p, unsigned char x, unsigned char y)
{
	return _mm256_and_si256(_mm256_cmpeq_epi8(load32(p), byte32(x)), _mm256_cmpeq_epi8(load32(p + 1), byte32(y)));
}

[[gnu::target("avx2")]] inline __m256i line_stops_of(__m256i x, bool escapes)
{
	const __m256i stops = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, byte32(0x0A)), _mm256_cmpeq_epi8(x, byte32(0x0D))),
					      _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
	return escapes ? _mm256_or_si256(stops, escapes_of(x)) : stops;
}

// A mask of 64 bits as the bytes of two 32-byte halves, each FF or 0: the
// mask's eight bytes in every 64-bit lane, byte k of the mask spread over
// bytes 8k to 8k + 7 of the step, and each byte there tested for its own
// bit.
struct StepBytes {
	// Bytes 0 to 31 of the step, from mask bits 0 to 31.
	__m256i low;
	__m256i high;
};

[[gnu::target("avx2")]] inline StepBytes bytes_of_step(std::uint64_t mask)
{
	// The shuffle picks only within its own 16-byte lane. It can still reach mask bytes 2 and 3 in
	// the upper lane because v repeats the whole mask in every 64 bits.
	const __m256i low_pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
						  3, 3, 3, 3, 3, 3, 3, 3);
	const __m256i high_pick = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6,
						   6, 7, 7, 7, 7, 7, 7, 7, 7);
	// Lowest byte first this is 01, 02, 04 up to 80, so byte j of each eight tests bit j.
	const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
	const __m256i v = _mm256_set1_epi64x(static_cast<long long>(mask));
	// Comparing with the tested bit, not with zero, makes a set bit a full FF. Mask bit 10 is 04
	// in mask byte 1, which is spread over bytes 8 to 15; only byte 10 tests for 04, so it alone
	// becomes FF.
	return {_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(v, low_pick), bit), bit),
		_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(v, high_pick), bit), bit)};
}

// Changes the two halves in place, so calls can follow one another, each working on the result of
// the last. A mask of 0 leaves both as they were.
[[gnu::target("avx2")]] inline void set_where(__m256i *low, __m256i *high, std::uint64_t mask, unsigned char b)
{
	const StepBytes where = bytes_of_step(mask);
	*low = _mm256_blendv_epi8(*low, byte32(b), where.low);
	*high = _mm256_blendv_epi8(*high, byte32(b), where.high);
}

// Writes all 64 bytes at o, also those no mask chose, so the whole step must be writable.
[[gnu::target("avx2")]] inline void store_step(unsigned char *o, __m256i low, __m256i high)
{
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o), low);
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 32), high);
}

} // namespace avx2_steps

// Steps of 32 bytes, one register.

template <>
[[gnu::target("avx2")]] inline unsigned find32<AVX2_FORM>(const unsigned char *p, unsigned char low, unsigned char a,
							 unsigned char b)
{
	using namespace avx2_steps;
	return bits32(find_of(load32(p), low, a, b));
}

template <>
[[gnu::target("avx2")]] inline unsigned copy32_and_find<AVX2_FORM>(const unsigned char *p, unsigned char *to,
								  unsigned char low, unsigned char a, unsigned char b)
{
	using namespace avx2_steps;
	// Loaded once, before the store, so the copy and the mask come from the same bytes.
	const __m256i x = load32(p);
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(to), x);
	return bits32(find_of(x, low, a, b));
}

template <> [[gnu::target("avx2")]] inline unsigned equal32<AVX2_FORM>(const unsigned char *p, unsigned char b)
{
	using namespace avx2_steps;
	return bits32(_mm256_cmpeq_epi8(load32(p), byte32(b)));
}

template <>
[[gnu::target("avx2")]] inline unsigned pairs32<AVX2_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	using namespace avx2_steps;
	// x is the low byte of each 16-bit value and so comes first in memory: 81 and 40 make 4081,
	// stored as 81 40. Bytes are still compared singly, so half a pair sets its own bit.
	return bits32(_mm256_cmpeq_epi8(load32(p), _mm256_set1_epi16(static_cast<short>(x | y << 8))));
}

template <>
[[gnu::target("avx2")]] inline unsigned range32<AVX2_FORM>(const unsigned char *p, unsigned char lo, unsigned char hi)
{
	using namespace avx2_steps;
	// Moves lo to 0 and wraps the bytes below it round to the top, so that one unsigned "at most"
	// tests both ends. For 40 to 7E the span is 3E: 3F becomes FF and 7F becomes 3F, both beyond
	// it. lo must not be above hi.
	const __m256i x = _mm256_sub_epi8(load32(p), byte32(lo));
	return bits32(_mm256_cmpeq_epi8(_mm256_min_epu8(x, byte32(static_cast<unsigned char>(hi - lo))), x));
}

template <> [[gnu::target("avx2")]] inline unsigned leads32<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return bits32(leads_of(load32(p)));
}

template <> [[gnu::target("avx2")]] inline unsigned escapes32<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return bits32(escapes_of(load32(p)));
}

template <> [[gnu::target("avx2")]] inline unsigned high32<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return bits32(load32(p));	// the top bit of each byte
}

// Steps of 64 bytes.

template <>
[[gnu::target("avx2")]] inline std::uint64_t find64<AVX2_FORM>(const unsigned char *p, unsigned char low, unsigned char a,
							      unsigned char b)
{
	using namespace avx2_steps;
	return mask64(find_of(load32(p), low, a, b), find_of(load32(p + 32), low, a, b));
}

template <> [[gnu::target("avx2")]] inline std::uint64_t equal64<AVX2_FORM>(const unsigned char *p, unsigned char b)
{
	using namespace avx2_steps;
	return mask64(_mm256_cmpeq_epi8(load32(p), byte32(b)), _mm256_cmpeq_epi8(load32(p + 32), byte32(b)));
}

template <> [[gnu::target("avx2")]] inline std::uint64_t high64<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return mask64(load32(p), load32(p + 32));	// the top bit of each byte
}

template <> [[gnu::target("avx2")]] inline std::uint64_t leads64<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return mask64(leads_of(load32(p)), leads_of(load32(p + 32)));
}

template <> [[gnu::target("avx2")]] inline std::uint64_t escapes64<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	return mask64(escapes_of(load32(p)), escapes_of(load32(p + 32)));
}

template <>
[[gnu::target("avx2")]] inline std::uint64_t followed64<AVX2_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	using namespace avx2_steps;
	// The first half's last byte is compared with the byte at p + 32, so a pair across the two
	// registers is found. The second half reads up to p + 64.
	return mask64(followed_of(p, x, y), followed_of(p + 32, x, y));
}

template <> [[gnu::target("avx2")]] inline std::uint64_t line_stops64<AVX2_FORM>(const unsigned char *p, bool escapes)
{
	using namespace avx2_steps;
	return mask64(line_stops_of(load32(p), escapes), line_stops_of(load32(p + 32), escapes));
}

template <> [[gnu::target("avx2")]] inline bool has_odd_line_byte64<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	const __m256i odd = _mm256_or_si256(odd_line_bytes_of(p), odd_line_bytes_of(p + 32));
	// testz gives 1 when no bit is set, so the result is true as soon as one byte of either half
	// is odd.
	return _mm256_testz_si256(odd, odd) == 0;
}

template <>
[[gnu::target("avx2")]] inline void blend3_64<AVX2_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m1,
							 unsigned char b1, std::uint64_t m2, unsigned char b2,
							 std::uint64_t m3, unsigned char b3)
{
	using namespace avx2_steps;
	// Both halves are loaded before anything is stored, so o may be p itself.
	__m256i low = load32(p), high = load32(p + 32);
	// With masks that do not overlap the order of the three makes no difference; where two did,
	// the later byte would stand.
	set_where(&low, &high, m1, b1);
	set_where(&low, &high, m2, b2);
	set_where(&low, &high, m3, b3);
	store_step(o, low, high);
}

template <>
[[gnu::target("avx2")]] inline void blend1_64<AVX2_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m,
							 unsigned char b)
{
	using namespace avx2_steps;
	__m256i low = load32(p), high = load32(p + 32);
	set_where(&low, &high, m, b);
	store_step(o, low, high);
}

#endif
