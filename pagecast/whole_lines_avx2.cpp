// SPDX-License-Identifier: MIT
// The line loop compiled for AVX2, for the processors that have it.

#include "pagecast/whole_lines_entries.h"

#ifdef SJISCAST_HAVE_AVX2
#define AVX2_ENTRY [[gnu::target("avx2")]] [[gnu::flatten]]
WHOLE_LINES_ENTRIES(AVX2_FORM, AVX2_ENTRY)
#endif
