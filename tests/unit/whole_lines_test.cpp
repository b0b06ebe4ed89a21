// SPDX-License-Identifier: MIT
// pagecast's line loop in each form the build and the processor have: the
// masks of a step and its blended store agree with the portable form on
// every byte at every place of a step, and the portable form means what it
// says; whole blocks of lines that the loop takes and leaves come out of
// every form alike, and as the models make them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/character_model.h"
#include "pagecast/page_scan.h"
#include "common/sjis_unicode.h"
#include "pagecast/whole_lines.h"
#include "reference/text_page.h"
#include "reference/utf8.h"
#include "run_fixture.h"

namespace {

constexpr std::size_t LINE_STEP = 64;

std::vector<CpuForm> forms()
{
	std::vector<CpuForm> all;
	for (CpuForm form : {PORTABLE_FORM, SSE2_FORM, AVX2_FORM})
		if (cpu_form_available(form))
			all.push_back(form);
	return all;
}

// Each form's entry points, by the form's number, as the dispatch would
// choose them.
LineStepMasks line_step_masks_with(const unsigned char *p, bool web, CpuForm form)
{
	switch (form) {
#ifdef SJISCAST_HAVE_AVX2
	case AVX2_FORM:
		return line_step_masks_of<AVX2_FORM>(p, web);
#endif
#ifdef SJISCAST_HAVE_SSE2
	case SSE2_FORM:
		return line_step_masks_of<SSE2_FORM>(p, web);
#endif
	default:
		return line_step_masks_of<PORTABLE_FORM>(p, web);
	}
}

void put_line_step_with(unsigned char *o, const unsigned char *p, std::uint64_t lead, std::uint64_t trail,
			std::uint64_t blank, CpuForm form)
{
	switch (form) {
#ifdef SJISCAST_HAVE_AVX2
	case AVX2_FORM:
		return put_line_step_of<AVX2_FORM>(o, p, lead, trail, blank);
#endif
#ifdef SJISCAST_HAVE_SSE2
	case SSE2_FORM:
		return put_line_step_of<SSE2_FORM>(o, p, lead, trail, blank);
#endif
	default:
		return put_line_step_of<PORTABLE_FORM>(o, p, lead, trail, blank);
	}
}

template <CpuForm form>
unsigned char *take_lines_of(PageScan *scan, unsigned char *p, const unsigned char *end, bool in_place)
{
	switch (scan->mode) {
	case HtmlPage:
		return take_whole_lines<form, HtmlPage, false>(scan, p, end);
	case HalfWidthText:
		return in_place ? take_whole_lines<form, HalfWidthText, true>(scan, p, end)
				: take_whole_lines<form, HalfWidthText, false>(scan, p, end);
	case FullWidthText:
		return in_place ? take_whole_lines<form, FullWidthText, true>(scan, p, end)
				: take_whole_lines<form, FullWidthText, false>(scan, p, end);
	case WebPage:
		break;
	}
	return take_whole_lines<form, WebPage, false>(scan, p, end);
}

unsigned char *take_whole_lines_with(PageScan *scan, unsigned char *p, const unsigned char *end, CpuForm form,
				     bool in_place)
{
	switch (form) {
#ifdef SJISCAST_HAVE_AVX2
	case AVX2_FORM:
		return take_lines_of<AVX2_FORM>(scan, p, end, in_place);
#endif
#ifdef SJISCAST_HAVE_SSE2
	case SSE2_FORM:
		return take_lines_of<SSE2_FORM>(scan, p, end, in_place);
#endif
	default:
		return take_lines_of<PORTABLE_FORM>(scan, p, end, in_place);
	}
}

bool masks_equal(const LineStepMasks &a, const LineStepMasks &b)
{
	return a.stops == b.stops && a.line_feeds == b.line_feeds && a.crs == b.crs && a.spaces == b.spaces &&
	       a.full_width == b.full_width && a.leads == b.leads;
}

// The 64 bytes of a step and the one behind it, which the masks look at.
void expect_masks_agree(const std::vector<unsigned char> &step, const std::string &trace)
{
	for (bool web : {false, true}) {
		LineStepMasks portable = line_step_masks_with(step.data(), web, PORTABLE_FORM);
		for (CpuForm form : forms())
			EXPECT_TRUE(masks_equal(line_step_masks_with(step.data(), web, form), portable))
			    << trace << " form " << static_cast<int>(form) << (web ? " with -w" : "");
	}
}

TEST(LineSteps, MasksAgreeWithThePortableFormOnEveryByteAtEveryPlace)
{
	for (unsigned char fill : {'x', '\x81', '\x40', ' ', '\n'}) {
		for (int b = 0; b < 256; b++) {
			for (std::size_t at = 0; at <= LINE_STEP; at++) {
				std::vector<unsigned char> step(LINE_STEP + 2, fill);
				step[at] = static_cast<unsigned char>(b);
				expect_masks_agree(step, std::to_string(b) + " at " + std::to_string(at) + " among " +
							     std::to_string(static_cast<unsigned char>(fill)));
			}
		}
	}
}

TEST(LineSteps, PortableMasksMeanWhatTheySay)
{
	for (int first = 0; first < 256; first += 64) {
		std::vector<unsigned char> step(LINE_STEP + 2);
		for (std::size_t i = 0; i < step.size(); i++)
			step[i] = static_cast<unsigned char>(first + i);
		step[10] = 0x81;
		step[11] = 0x40;
		for (bool web : {false, true}) {
			LineStepMasks m = line_step_masks_with(step.data(), web, PORTABLE_FORM);
			for (unsigned i = 0; i < LINE_STEP; i++) {
				const unsigned char b = step[i];
				const bool escape = web && (b == '<' || b == '>' || b == '&');
				SCOPED_TRACE(std::to_string(b) + (web ? " with -w" : ""));
				EXPECT_EQ((m.stops >> i & 1) != 0, b == '\n' || b == '\r' || b == 0 || escape);
				EXPECT_EQ((m.line_feeds >> i & 1) != 0, b == '\n');
				EXPECT_EQ((m.crs >> i & 1) != 0, b == '\r');
				if (web)
					continue;	// -w looks at nothing else
				EXPECT_EQ((m.spaces >> i & 1) != 0, b == ' ');
				EXPECT_EQ((m.full_width >> i & 1) != 0, b == 0x81 && step[i + 1] == 0x40);
				EXPECT_EQ((m.leads >> i & 1) != 0, is_sjis_lead_byte(b));
			}
		}
	}
}

TEST(LineSteps, StoresAgreeWithThePortableFormForEveryByteAtEveryPlace)
{
	std::mt19937_64 random(7);
	for (int b = 0; b < 256; b++) {
		for (std::size_t at = 0; at < LINE_STEP; at++) {
			std::vector<unsigned char> step(LINE_STEP + 2, 'q');
			step[at] = static_cast<unsigned char>(b);
			// Each byte at each place set to each value, or left alone.
			const std::uint64_t bit = std::uint64_t{1} << at;
			const std::uint64_t rest = random();
			const std::uint64_t lead = (rest & ~bit) | (b % 4 == 1 ? bit : 0);
			const std::uint64_t trail = (rest >> 1 & ~lead & ~bit) | (b % 4 == 2 ? bit : 0);
			const std::uint64_t blank = (rest >> 2 & ~lead & ~trail & ~bit) | (b % 4 == 3 ? bit : 0);
			unsigned char expected[LINE_STEP];
			put_line_step_with(expected, step.data(), lead, trail, blank, PORTABLE_FORM);
			for (std::size_t i = 0; i < LINE_STEP; i++) {
				const std::uint64_t is = std::uint64_t{1} << i;
				const unsigned char want = (lead & is) != 0 ? 0x81 : (trail & is) != 0 ? 0x40 : (blank & is) != 0 ? ' ' : step[i];
				ASSERT_EQ(expected[i], want) << "byte " << i;
			}
			for (CpuForm form : forms()) {
				unsigned char got[LINE_STEP];
				put_line_step_with(got, step.data(), lead, trail, blank, form);
				EXPECT_EQ(bytes_of(got, LINE_STEP), bytes_of(expected, LINE_STEP))
				    << b << " at " << at << " form " << static_cast<int>(form);
			}
		}
	}
}

// What the line loop writes for a block that holds `bytes`, from each
// place where it stopped going on behind the line that it left; and the
// lines that it took.
struct Taken {
	std::string out;
	std::string lines;
};

Taken take_block(PageMode mode, const std::string &bytes, CpuForm form, bool utf8 = false)
{
	static unsigned char block[TEXT_BLOCK_SIZE + READ_SLACK];
	static TextWriter out;
	std::copy(bytes.begin(), bytes.end(), block);
	std::fill(block + bytes.size(), block + sizeof block, 0);	// the stop byte, and the slack
	open_text_writer(&out, fd_writing());
	if (utf8)
		use_utf8_output(&out, utf8_conversion_of(form));
	PageScan scan;
	start_page_scan(&scan, mode, &out);
	Taken taken;
	const unsigned char *end = block + bytes.size();
	for (unsigned char *p = block; p < end;) {
		unsigned char *stop = take_whole_lines_with(&scan, p, end, form, utf8 && (mode == HalfWidthText || mode == FullWidthText));
		// The lines as they were read: in UTF-8 the loop converts some
		// where they lie.
		taken.lines += bytes.substr(static_cast<std::size_t>(p - block), static_cast<std::size_t>(stop - p));
		p = stop;
		while (p < end && *p++ != '\n') {
			// the line it left
		}
	}
	flush_text_writer(&out);
	taken.out = contents_of(out.fd);
	close(out.fd);
	return taken;
}

// The models' lines alone, without a page's opening and closing.
std::string model_lines(const std::string &option, const std::string &lines)
{
	std::string page = reference_text_page(option, lines);
	if (option.empty()) {
		const std::string opening = "<HTML><HEAD></HEAD><BODY>\r\n<nobr>\r\n";
		const std::string closing = "<br></nobr>\r\n</BODY></HTML>\r\n";
		return page.substr(opening.size(), page.size() - opening.size() - closing.size());
	}
	if (option == "-w")
		return page.substr(0, page.size() - std::string("</pre>\r\n</body>\r\n</html>\r\n").size());
	return page;
}

// Lines the loop takes (LF or CR LF, short and long, runs of spaces and
// lead bytes across its steps) and lines it leaves (a lone CR, NUL, and
// with -w a byte to escape).
std::string random_line(std::mt19937_64 &random)
{
	static const std::string pieces[] = {" ", "  ", "   ", "\x81\x40", "a", "\x82\xA0", "\x82", "\x93\x81\x40",
					     "\xB1", "\t", "\x81", "\x40"};
	static const std::string rare[] = {"\r", std::string(1, '\0'), "<", "&"};
	std::string line;
	std::size_t length = random() % 4 == 0 ? 60 + random() % 140 : random() % 60;
	while (line.size() < length)
		line += pieces[random() % (sizeof pieces / sizeof pieces[0])];
	if (random() % 16 == 0)
		line.insert(random() % (line.size() + 1), rare[random() % 4]);
	return line + (random() % 3 == 0 ? "\n" : "\r\n");
}

TEST(LineSteps, WholeBlocksComeOutOfEveryFormAsTheModelsMakeThem)
{
	if (TEXT_BLOCK_SIZE < 4096)
		return;	// a build of small blocks holds too few lines for this
	std::mt19937_64 random(11);
	const PageMode modes[] = {HtmlPage, HalfWidthText, FullWidthText, WebPage};
	const char *const options[] = {"", "-H", "-Z", "-w"};
	for (int round = 0; round < 40; round++) {
		std::string bytes;
		while (bytes.size() < 3000)
			bytes += random_line(random);
		for (std::size_t m = 0; m < 4; m++) {
			Taken portable = take_block(modes[m], bytes, PORTABLE_FORM);
			EXPECT_GT(portable.lines.size(), bytes.size() / 2) << "round " << round << " mode " << options[m];
			EXPECT_EQ(portable.out, model_lines(options[m], portable.lines))
			    << "round " << round << " mode " << options[m];
			for (CpuForm form : forms()) {
				Taken taken = take_block(modes[m], bytes, form);
				EXPECT_EQ(taken.lines, portable.lines) << "round " << round << " form " << form;
				EXPECT_EQ(taken.out, portable.out) << "round " << round << " form " << form;
			}
		}
	}
}

// -H and -Z in UTF-8 convert lines that end in CR LF where they lie and
// hand them to the writer from there: in every form, what they take of a
// block is converted as the models convert it.
TEST(LineSteps, LinesConvertedWhereTheyLieComeOutOfEveryFormAsTheModelsMakeThem)
{
	if (TEXT_BLOCK_SIZE < 4096)
		return;
	// Runs of lines that end in CR LF, long enough to go to the converter
	// on their own, between the lines of every other kind.
	std::mt19937_64 random(12);
	for (int round = 0; round < 40; round++) {
		std::string bytes;
		while (bytes.size() < 20000) {
			std::string line = random_line(random);
			if (random() % 24 != 0) {
				line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\0'; }),
					   line.end());
				line.insert(line.size() - 1, "\r");
			}
			bytes += line;
		}
		for (PageMode mode : {HalfWidthText, FullWidthText}) {
			const std::string option = mode == HalfWidthText ? "-H" : "-Z";
			for (CpuForm form : forms()) {
				Taken taken = take_block(mode, bytes, form, true);
				EXPECT_GT(taken.lines.size(), bytes.size() / 2) << "round " << round << " form " << form;
				EXPECT_EQ(taken.out, reference_utf8(model_lines(option, taken.lines)))
				    << "round " << round << " " << option << " form " << form;
			}
		}
	}
}

} // namespace
