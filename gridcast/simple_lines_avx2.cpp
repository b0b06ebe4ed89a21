// SPDX-License-Identifier: MIT
// The fast loop compiled for AVX2, for the processors that have it.

#include "gridcast/simple_lines_steps.h"

#ifdef SJISCAST_HAVE_AVX2
#define AVX2_FUNCTION [[gnu::target("avx2,popcnt,bmi,bmi2")]] [[gnu::flatten]]
SIMPLE_LINES_OF_FORM(AVX2_FUNCTION, AVX2_FORM)
#undef AVX2_FUNCTION
#endif
