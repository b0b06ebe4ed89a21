// SPDX-License-Identifier: MIT
// The line loop in the forms that every processor of the build runs.

#include "pagecast/whole_lines_entries.h"

#define NO_ATTRIBUTES
WHOLE_LINES_ENTRIES(PORTABLE_FORM, NO_ATTRIBUTES)
#ifdef SJISCAST_HAVE_SSE2
WHOLE_LINES_ENTRIES(SSE2_FORM, NO_ATTRIBUTES)
#endif
