// SPDX-License-Identifier: MIT
// What a run of gridcast runs, chosen once at its start: the form of the
// wide steps (common/cpu_form.h), which the block marks and the writer's
// UTF-8 conversion take, and the fast loop made for the run's kind of row
// and for -w. No scanner asks the processor or an option again.

#ifndef GRIDCAST_TABLE_DISPATCH_H
#define GRIDCAST_TABLE_DISPATCH_H

#include "common/character_model.h"
#include "common/cpu_form.h"
#include "common/text_stream.h"
#include "gridcast/table_scan.h"

// Converts the records of the whole input, block by block, with the scan
// made for the run's form, the input's model of characters, its layout's
// kind of row and its markup, up to the last line; stops early where a
// write fails.
void convert_records(TableScan *scan, TextReader *in, CpuForm form, CharacterModel model);

#endif
