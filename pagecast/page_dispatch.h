// SPDX-License-Identifier: MIT
// What a run of pagecast runs, chosen once at its start: the form of the
// wide steps (common/cpu_form.h), which the line loop and the writer's
// UTF-8 conversion take, and the scanner made for the run's mode, with -H
// and -Z in UTF-8 the one that converts lines where they lie. No scanner
// asks the processor or an option again.

#ifndef PAGECAST_PAGE_DISPATCH_H
#define PAGECAST_PAGE_DISPATCH_H

#include "common/character_model.h"
#include "common/cpu_form.h"
#include "common/text_stream.h"
#include "pagecast/page_scan_state.h"

// Converts the lines of the whole input, block by block, with the scan
// made for the run's form, the input's model of characters, the scan's
// mode, and whether the writer converts to UTF-8; stops early where a
// write fails.
void convert_lines(PageScan *scan, TextReader *in, CpuForm form, CharacterModel model);

#endif
