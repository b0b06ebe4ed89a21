// SPDX-License-Identifier: MIT

#include "pagecast/page_dispatch.h"

#include "pagecast/page_scan.h"

namespace {

template <CpuForm form, CharacterModel model, PageMode mode, bool in_place>
void convert_blocks(PageScan *scan, TextReader *in)
{
	while (!scan->out->failed && refill_text_reader(in))
		scan_page_block<form, model, mode, in_place>(scan, in->block, in->block + in->end);
}

template <CpuForm form, CharacterModel model> void convert_in_model(PageScan *scan, TextReader *in)
{
	// -H and -Z keep a line's bytes where they lie, so where the writer
	// converts them to UTF-8 such lines are converted in the reader's
	// block.
	const bool in_place = model == SHIFT_JIS_MODEL && scan->out->utf8 != nullptr;
	switch (scan->mode) {
	case HtmlPage:
		return convert_blocks<form, model, HtmlPage, false>(scan, in);
	case HalfWidthText:
		return in_place ? convert_blocks<form, model, HalfWidthText, true>(scan, in)
				: convert_blocks<form, model, HalfWidthText, false>(scan, in);
	case FullWidthText:
		return in_place ? convert_blocks<form, model, FullWidthText, true>(scan, in)
				: convert_blocks<form, model, FullWidthText, false>(scan, in);
	case WebPage:
		break;
	}
	convert_blocks<form, model, WebPage, false>(scan, in);
}

template <CpuForm form> void convert_in_form(PageScan *scan, TextReader *in, CharacterModel model)
{
	if (model == UTF8_MODEL)
		convert_in_model<form, UTF8_MODEL>(scan, in);
	else
		convert_in_model<form, SHIFT_JIS_MODEL>(scan, in);
}

} // namespace

void convert_lines(PageScan *scan, TextReader *in, CpuForm form, CharacterModel model)
{
#ifdef SJISCAST_HAVE_AVX2
	if (form == AVX2_FORM) {
		convert_in_form<AVX2_FORM>(scan, in, model);
		return;
	}
#endif
	(void)form;	// the base form is the only other one that the processor's choice gives
	convert_in_form<BASE_FORM>(scan, in, model);
}
