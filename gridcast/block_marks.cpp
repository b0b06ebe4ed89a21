// SPDX-License-Identifier: MIT
// The mark pass in the forms that every processor of the build runs.

#include "gridcast/block_marks_steps.h"

template <>
void mark_block<PORTABLE_FORM>(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, bool sjis,
			       BlockMarks *marks)
{
	block_mark_steps::mark_block_in<PORTABLE_FORM>(block, from, end, escapes, sjis, marks);
}

#ifdef SJISCAST_HAVE_SSE2
template <>
void mark_block<SSE2_FORM>(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, bool sjis,
			   BlockMarks *marks)
{
	block_mark_steps::mark_block_in<SSE2_FORM>(block, from, end, escapes, sjis, marks);
}
#endif
