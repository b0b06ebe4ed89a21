// SPDX-License-Identifier: MIT

#include "pagecast/run.h"

#include <cstring>

#include "common/message.h"
#include "common/platform.h"
#include "common/sjis_unicode.h"
#include "common/text_stream.h"
#include "common/web_page.h"
#include "pagecast/options.h"
#include "pagecast/page_dispatch.h"
#include "pagecast/page_scan.h"

namespace {

// The lines in the fixed-width font, on screen and in print; printed, a
// line is never broken, the text stays one line a line, and a sheet may
// end behind any line.
const char WEB_STYLE[] =
    "pre { font-family: " FIXED_WIDTH_FONTS "; }\n"
    "@media print {\n"
    "pre { white-space: pre; orphans: 1; widows: 1; }\n"
    "}\n";

// The page's title: --title's text in UTF-8, or else the program's name.
WebPageTitle page_title(char *argv[], const PageFlags *flags)
{
	// The null text pointer marks that no title was given; an empty title has a pointer and length
	// 0.
	WebPageTitle title = {nullptr, 0, "pagecast"};
	if (flags->title_arg != 0) {
		const char *arg = utf8_argument(argv, flags->title_arg);
		// The index was found in argv, so the UTF-8 form is used only if it too holds the title
		// option there; otherwise the prefix skip below would cut into some other argument.
		if (!is_page_title_option(arg))
			arg = argv[flags->title_arg];	// the wide command line told another story
		// sizeof counts the literal's closing NUL, hence the minus one. The title points into the
		// argument itself and isn't copied, so the argument must outlive it.
		const char *text = arg + (sizeof PAGE_TITLE_OPTION - 1);
		title.text = reinterpret_cast<const unsigned char *>(text);
		title.length = std::strlen(text);
	}
	return title;
}

// Must stay paired with write_page_closing: the modes that write lines only get nothing from
// either.
void write_page_opening(TextWriter *out, PageMode mode, const WebPageTitle *title, bool utf8)
{
	if (mode == HtmlPage) {
		write_literal(out, "<HTML><HEAD></HEAD><BODY>\n<nobr>\n");
	} else if (mode == WebPage) {
		write_web_page_opening(out, title, WEB_STYLE, utf8);
		// HTML drops a line feed directly after the pre tag, so this one adds no blank line and an
		// empty first line of the input still shows.
		write_literal(out, "<pre>\n");
	}
}

void write_page_closing(TextWriter *out, PageMode mode)
{
	if (mode == HtmlPage) {
		// The scan puts a br in front of each line, so this last one ends the final line.
		write_literal(out, "<br></nobr>\n</BODY></HTML>\n");
	} else if (mode == WebPage) {
		write_literal(out, "</pre>\n");
		write_web_page_closing(out);
	}
}

const char WRITE_ERROR[] = "PAGECAST: write error \n";
const char HELP[] =
    "usage: pagecast [-w] [-u] [--from=NAME] [--title=TEXT] [-H|-Z] < in-file > out-file\n"
    "Turns text, Shift-JIS or UTF-8, into an HTML page that keeps its line\n"
    "breaks and its runs of spaces, pairs of ASCII spaces becoming full-width\n"
    "spaces. With -w, -u or --from, UTF-8 input (a byte-order mark, or valid\n"
    "UTF-8 with kana or kanji in its first 64 KiB) is read as it is and\n"
    "written in UTF-8.\n"
    "  -w         the page for today's browsers: its character set, a\n"
    "             fixed-width font, the lines as they stand, and <, > and &\n"
    "             escaped; printed, every line stays whole\n"
    "  -u         the output in UTF-8, as a browser reads Shift_JIS\n"
    "  --from=NAME  the input's encoding: utf-8 or shift_jis (sjis, cp932)\n"
    "  --title=TEXT  with -w, the page's title (UTF-8) instead of pagecast\n"
    "  -H         no page: the lines only, every full-width space as two\n"
    "             ASCII spaces (-H wins over -Z)\n"
    "  -Z         no page: the lines only, spaces as on the page\n"
    "  --help     this text\n"
    "  --version  the version\n";

} // namespace

int run_pagecast(int argc, char *argv[], const RunStreams *streams)
{
	// Static, so calls share these three and two runs must not overlap.
	static TextReader in;
	static TextWriter out;
	static PageScan scan;

	PageMode mode = HtmlPage;
	// A title_arg of 0 means no title, since argv[0] is never an option.
	PageFlags flags = {false, false, FROM_UNSAID, 0};
	const char *refusal = nullptr;
	switch (choose_page_mode(argc, argv, &mode, &flags, &refusal)) {
	case REFUSE_PAGE_ARGUMENTS:
		write_message(streams->err_fd, refusal);
		return 1;
	case SHOW_PAGE_HELP:
		return write_own_text(streams, HELP, WRITE_ERROR);
	case SHOW_PAGE_VERSION:
		return write_own_text(streams, "pagecast " SJISCAST_VERSION "\n", WRITE_ERROR);
	case CONVERT_PAGE:
		break;
	}

	const CpuForm form = widest_cpu_form();
	open_text_reader(&in, streams->in_fd);
	in.read_size = streams->read_size;
	// The encoding must be settled before the opening is written, because the page's head depends
	// on it.
	const bool utf8_input = input_is_utf8(&in, flags.from, looks_at_encoding(&flags), form);
	open_text_writer(&out, streams->out_fd);
	out.capacity = streams->write_capacity;
	const WebPageTitle title = page_title(argv, &flags);
	write_page_opening(&out, mode, &title, flags.utf8 || utf8_input);
	// Only Shift-JIS input needs converting: with -u, UTF-8 input passes through unchanged.
	if (flags.utf8 && !utf8_input) {
		flush_text_writer(&out);	// the head as it is: it is UTF-8 already
		use_utf8_output(&out, utf8_conversion_of(form));	// the converter of the run's form
	}
	start_page_scan(&scan, mode, &out);
	convert_lines(&scan, &in, form, utf8_input ? UTF8_MODEL : SHIFT_JIS_MODEL);
	// Ends a last line that has no line feed, so it must come before the closing tags.
	finish_page_scan(&scan);
	// After a failed read the page is left without its closing tags; finish_run below still runs
	// and gives the exit status.
	if (!in.failed)
		write_page_closing(&out, mode);
	write_replaced_note(streams->err_fd, "PAGECAST", &in);
	return finish_run(&in, &out, streams, "PAGECAST: read error \n", WRITE_ERROR);
}
