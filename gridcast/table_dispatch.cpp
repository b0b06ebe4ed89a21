// SPDX-License-Identifier: MIT

#include "gridcast/table_dispatch.h"


namespace {

// Turns the run's settings into template arguments one step at a time: convert_records fixes the
// CPU form, then the character model, the markup and the row kind follow, down to convert_blocks,
// which holds the read loop. Each combination so gets its own loop, with none of these choices
// tested again per block.
template <CpuForm form, CharacterModel model, SimpleRowKind kind, bool web>
void convert_blocks(TableScan *scan, TextReader *in)
{
	// The write failure is tested first, so that no further block is read after one.
	while (!scan->row.out->failed && refill_text_reader(in)) {
		const unsigned char *left = scan_table_block<form, model, kind, web>(scan, in->block, in->block + in->end,
									      !in->at_end);
		// The offset where the scan stopped: if it stops at byte 90 of 100, 90 is passed.
		keep_text_tail(in, static_cast<std::size_t>(left - in->block));
	}
	// The bytes after the last line feed form a last line too.
	finish_record_machine<model>(&scan->record, &scan->row);
}

template <CpuForm form, CharacterModel model, bool web> void convert_with_markup(TableScan *scan, TextReader *in)
{
	switch (simple_row_kind(scan->row.layout)) {
	case NARROW_PLAIN_ROW:
		return convert_blocks<form, model, NARROW_PLAIN_ROW, web>(scan, in);
	case WIDE_PLAIN_ROW:
		return convert_blocks<form, model, WIDE_PLAIN_ROW, web>(scan, in);
	case NARROW_SPREADSHEET_ROW:
		return convert_blocks<form, model, NARROW_SPREADSHEET_ROW, web>(scan, in);
	case WIDE_SPREADSHEET_ROW:
		return convert_blocks<form, model, WIDE_SPREADSHEET_ROW, web>(scan, in);
	case HIDDEN_CELLS_ROW:
		break;
	}
	// Outside the switch, so a kind without a case of its own lands here too.
	convert_blocks<form, model, HIDDEN_CELLS_ROW, web>(scan, in);
}

template <CpuForm form, CharacterModel model> void convert_in_model(TableScan *scan, TextReader *in)
{
	if (scan->row.layout->markup == WEB_MARKUP)
		convert_with_markup<form, model, true>(scan, in);
	else
		convert_with_markup<form, model, false>(scan, in);
}

template <CpuForm form> void convert_in_form(TableScan *scan, TextReader *in, CharacterModel model)
{
	if (model == UTF8_MODEL)
		convert_in_model<form, UTF8_MODEL>(scan, in);
	else
		convert_in_model<form, SHIFT_JIS_MODEL>(scan, in);
}

} // namespace

void convert_records(TableScan *scan, TextReader *in, CpuForm form, CharacterModel model)
{
#ifdef SJISCAST_HAVE_AVX2
	// Builds without the macro take the base form whatever form is passed.
	if (form == AVX2_FORM) {
		convert_in_form<AVX2_FORM>(scan, in, model);
		return;
	}
#endif
	(void)form;	// the base form is the only other one that the processor's choice gives
	convert_in_form<BASE_FORM>(scan, in, model);
}
