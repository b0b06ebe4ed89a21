// SPDX-License-Identifier: MIT
// The mark pass compiled for AVX2, for the processors that have it.

#include "gridcast/block_marks_steps.h"

#ifdef SJISCAST_HAVE_AVX2
template <>
[[gnu::target("avx2"), gnu::flatten]] void mark_block<AVX2_FORM>(const unsigned char *block, std::size_t from,
								 std::size_t end, bool escapes, bool sjis, BlockMarks *marks)
{
	block_mark_steps::mark_block_in<AVX2_FORM>(block, from, end, escapes, sjis, marks);
}

template <>
[[gnu::target("avx2,popcnt,bmi,bmi2"), gnu::flatten]] void list_structurals<AVX2_FORM>(BlockMarks *marks,
										     std::size_t from)
{
	block_mark_steps::list_structurals_in<AVX2_FORM>(marks, from);
}
#endif
