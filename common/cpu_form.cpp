// SPDX-License-Identifier: MIT

#include "common/cpu_form.h"

namespace {

bool processor_has_avx2()
{
#if defined(SJISCAST_HAVE_AVX2) && !defined(SJISCAST_NO_AVX2)
	// Bits that the runtime read at start-up. Every processor with AVX2
	// has the bit counts of BMI1 too, which the UTF-8 converter's steps
	// use, but a virtual one may say otherwise.
	return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
	return false;
#endif
}

} // namespace

bool cpu_form_available(CpuForm form)
{
	switch (form) {
	case PORTABLE_FORM:
		return true;
	case SSE2_FORM:
		return BASE_FORM == SSE2_FORM;
	case AVX2_FORM:
		break;
	}
	return processor_has_avx2();
}

CpuForm widest_cpu_form()
{
	return cpu_form_available(AVX2_FORM) ? AVX2_FORM : BASE_FORM;
}
