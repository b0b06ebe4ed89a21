// SPDX-License-Identifier: MIT
// The columns of the UTF-8 characters of a step of 32 bytes at once, for
// the text that most Japanese tables hold: ASCII, kana and the CJK
// punctuation (U+3000 to U+30FF), the ideographs from U+4000 to U+9FFF,
// and the full-width and half-width forms (U+FF01 to U+FF9F). Each of
// those is known from its first two or three bytes, so a few compares of
// the step and of the step one and two bytes on tell them all; the few
// code points in those ranges that take other columns (marks of no
// columns, the hexagrams of one) and every other character are left to a
// walk a character at a time, which the table of display_width.h decides.
// A unit table holds every three-byte sequence to that table.

#ifndef COMMON_UTF8_STEP_COLUMNS_H
#define COMMON_UTF8_STEP_COLUMNS_H

#include "common/step_ops.h"

#ifdef SJISCAST_HAVE_AVX2
#include <immintrin.h>
#endif

// Of the characters that begin in the step: those of one column and of two
// that the step tells, and those it leaves to the walk. Bit i is byte i;
// bytes inside a character are in none.
struct Utf8StepColumns {
	unsigned one;
	unsigned two;
	unsigned other;
};

// The step at p; the bytes up to p + STEP + 2 must be readable, those
// past the text of no meaning.
template <CpuForm form> inline Utf8StepColumns utf8_step_columns(const unsigned char *p)
{
	const unsigned high = high32<form>(p);
	const unsigned inside = range32<form>(p, 0x80, 0xBF);
	// E3 80-83: U+3000 to U+30FF, but for U+302A-302D, U+303F, U+3040 and
	// U+3097-309A.
	const unsigned second_80 = equal32<form>(p + 1, 0x80);
	const unsigned second_81 = equal32<form>(p + 1, 0x81);
	const unsigned second_82 = equal32<form>(p + 1, 0x82);
	const unsigned odd_kana = (second_80 & (range32<form>(p + 2, 0xAA, 0xAD) | equal32<form>(p + 2, 0xBF))) |
				  (second_81 & equal32<form>(p + 2, 0x80)) |
				  (second_82 & range32<form>(p + 2, 0x97, 0x9A));
	const unsigned kana = equal32<form>(p, 0xE3) & range32<form>(p + 1, 0x80, 0x83) & ~odd_kana;
	// E4-E9: U+4000 to U+9FFF, but for the hexagrams, E4 B7.
	const unsigned ideographs =
	    range32<form>(p, 0xE4, 0xE9) & ~(equal32<form>(p, 0xE4) & equal32<form>(p + 1, 0xB7));
	// EF BC 81 to EF BD A0 (U+FF01 to U+FF60) take two; EF BD A1 to EF BE BF
	// (U+FF61 to U+FFBF), the half-width forms, one.
	const unsigned forms = equal32<form>(p, 0xEF);
	const unsigned second_bd = equal32<form>(p + 1, 0xBD);
	const unsigned low_bd = range32<form>(p + 2, 0x80, 0xA0);
	const unsigned full_width =
	    forms & ((equal32<form>(p + 1, 0xBC) & ~equal32<form>(p + 2, 0x80)) | (second_bd & low_bd));
	const unsigned half_width = forms & ((second_bd & ~low_bd) | equal32<form>(p + 1, 0xBE));
	const unsigned one = ~high | half_width;
	const unsigned two = kana | ideographs | full_width;
	return {one, two, high & ~inside & ~one & ~two};
}

#ifdef SJISCAST_HAVE_AVX2
namespace avx2_steps {

[[gnu::target("avx2")]] inline __m256i is_byte(__m256i x, unsigned char b)
{
	return _mm256_cmpeq_epi8(x, byte32(b));
}

[[gnu::target("avx2")]] inline __m256i in_range(__m256i x, unsigned char lo, unsigned char hi)
{
	const __m256i t = _mm256_sub_epi8(x, byte32(lo));
	return _mm256_cmpeq_epi8(_mm256_min_epu8(t, byte32(static_cast<unsigned char>(hi - lo))), t);
}

} // namespace avx2_steps

// The same in registers, with a mask taken only of each class.
template <> [[gnu::target("avx2")]] inline Utf8StepColumns utf8_step_columns<AVX2_FORM>(const unsigned char *p)
{
	using namespace avx2_steps;
	const __m256i x0 = load32(p), x1 = load32(p + 1), x2 = load32(p + 2);
	const __m256i inside = _mm256_cmpgt_epi8(byte32(0xC0), x0);	// 80-BF: less than C0 as signed bytes
	const __m256i odd_kana = _mm256_or_si256(
	    _mm256_and_si256(is_byte(x1, 0x80), _mm256_or_si256(in_range(x2, 0xAA, 0xAD), is_byte(x2, 0xBF))),
	    _mm256_or_si256(_mm256_and_si256(is_byte(x1, 0x81), is_byte(x2, 0x80)),
			    _mm256_and_si256(is_byte(x1, 0x82), in_range(x2, 0x97, 0x9A))));
	const __m256i kana = _mm256_andnot_si256(odd_kana, _mm256_and_si256(is_byte(x0, 0xE3), in_range(x1, 0x80, 0x83)));
	const __m256i ideographs =
	    _mm256_andnot_si256(_mm256_and_si256(is_byte(x0, 0xE4), is_byte(x1, 0xB7)), in_range(x0, 0xE4, 0xE9));
	const __m256i forms = is_byte(x0, 0xEF);
	const __m256i second_bd = is_byte(x1, 0xBD);
	const __m256i low_bd = in_range(x2, 0x80, 0xA0);
	const __m256i full_width = _mm256_and_si256(
	    forms, _mm256_or_si256(_mm256_andnot_si256(is_byte(x2, 0x80), is_byte(x1, 0xBC)), _mm256_and_si256(second_bd, low_bd)));
	const __m256i half_width =
	    _mm256_and_si256(forms, _mm256_or_si256(_mm256_andnot_si256(low_bd, second_bd), is_byte(x1, 0xBE)));
	const unsigned high = bits32(x0);
	const unsigned one = ~high | bits32(half_width);
	const unsigned two = bits32(_mm256_or_si256(kana, _mm256_or_si256(ideographs, full_width)));
	return {one, two, high & ~bits32(inside) & ~one & ~two};
}
#endif

#endif
