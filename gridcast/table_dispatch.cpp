// SPDX-License-Identifier: MIT

#include "gridcast/table_dispatch.h"


namespace {

template <CpuForm form, SimpleRowKind kind, bool web> void convert_blocks(TableScan *scan, TextReader *in)
{
	while (!scan->row.out->failed && refill_text_reader(in)) {
		const unsigned char *left = scan_table_block<form, kind, web>(scan, in->block, in->block + in->end,
									      !in->at_end);
		keep_text_tail(in, static_cast<std::size_t>(left - in->block));
	}
}

template <CpuForm form, bool web> void convert_with_markup(TableScan *scan, TextReader *in)
{
	switch (simple_row_kind(scan->row.layout)) {
	case NARROW_PLAIN_ROW:
		return convert_blocks<form, NARROW_PLAIN_ROW, web>(scan, in);
	case WIDE_PLAIN_ROW:
		return convert_blocks<form, WIDE_PLAIN_ROW, web>(scan, in);
	case NARROW_SPREADSHEET_ROW:
		return convert_blocks<form, NARROW_SPREADSHEET_ROW, web>(scan, in);
	case WIDE_SPREADSHEET_ROW:
		return convert_blocks<form, WIDE_SPREADSHEET_ROW, web>(scan, in);
	case HIDDEN_CELLS_ROW:
		break;
	}
	convert_blocks<form, HIDDEN_CELLS_ROW, web>(scan, in);
}

template <CpuForm form> void convert_in_form(TableScan *scan, TextReader *in)
{
	if (scan->row.layout->markup == WEB_MARKUP)
		convert_with_markup<form, true>(scan, in);
	else
		convert_with_markup<form, false>(scan, in);
}

} // namespace

void convert_records(TableScan *scan, TextReader *in, CpuForm form)
{
	switch (form) {
#ifdef SJISCAST_HAVE_AVX2
	case AVX2_FORM:
		return convert_in_form<AVX2_FORM>(scan, in);
#endif
#ifdef SJISCAST_HAVE_SSE2
	case SSE2_FORM:
		return convert_in_form<SSE2_FORM>(scan, in);
#endif
	default:
		break;
	}
	convert_in_form<PORTABLE_FORM>(scan, in);
}
