// SPDX-License-Identifier: MIT
// The mark pass in the forms that every processor of the build runs.

#include "gridcast/block_marks_steps.h"

// Turns a block's bytes into mark words and then a list of structural places, by instantiating the
// shared steps per form; marking must run first, as listing reads its words and `end`.
template <>
void mark_block<PORTABLE_FORM>(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, bool sjis,
			       BlockMarks *marks)
{
	block_mark_steps::mark_block_in<PORTABLE_FORM>(block, from, end, escapes, sjis, marks);
}

template <> void list_structurals<PORTABLE_FORM>(BlockMarks *marks, std::size_t from)
{
	block_mark_steps::list_structurals_in<PORTABLE_FORM>(marks, from);
}

#ifdef SJISCAST_HAVE_SSE2
template <> void list_structurals<SSE2_FORM>(BlockMarks *marks, std::size_t from)
{
	// Listing starts at a whole word: `from` 70 begins at byte 64, so marking must have cleared
	// bits 64 to 69.
	block_mark_steps::list_structurals_in<SSE2_FORM>(marks, from);
}

template <>
void mark_block<SSE2_FORM>(const unsigned char *block, std::size_t from, std::size_t end, bool escapes, bool sjis,
			   BlockMarks *marks)
{
	// Without `escapes`, the escape words keep their old contents.
	block_mark_steps::mark_block_in<SSE2_FORM>(block, from, end, escapes, sjis, marks);
}
#endif
