// SPDX-License-Identifier: MIT
// pagecast at the real block sizes, where a wide step meets a full output
// block: every character tail that needs the byte behind it, at every
// offset of a 64-byte window at the block's edge, in every mode. The
// expected page comes from the plain character walks of the models.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "reference/text_page.h"
#include "reference/utf8.h"
#include "pagecast/run.h"
#include "run_fixture.h"

namespace {

// What a run wrote, and for -w only what follows the page's <pre>.
std::string written(const std::string &option, const std::string &out)
{
	return option == "-w" ? after_pre(out) : out;
}

// The run on the Shift-JIS input, with -u where `utf8`; with `utf8_input`
// on its UTF-8 form, whose page must be the one the Shift-JIS input makes
// with -u.
RunResult run_mode(const std::string &option, const std::string &input, std::size_t read_size,
		   std::size_t capacity, bool utf8 = false, bool utf8_input = false)
{
	std::vector<std::string> args = {"pagecast"};
	if (!option.empty())
		args.push_back(option);
	if (utf8_input)
		args.push_back("--from=utf-8");
	else if (utf8)
		args.push_back("-u");
	return run_on_streams(run_pagecast, args, utf8_input ? reference_utf8(input) : input, read_size, capacity);
}

// The lines of a text that CP932 holds, for its UTF-8 form.
std::string lines_held(const std::string &text)
{
	std::string held;
	for (std::size_t at = 0; at < text.size();) {
		std::size_t lf = text.find('\n', at);
		std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
		std::string line = text.substr(at, end - at);
		if (holds_as_cp932(line))
			held += line;
		at = end;
	}
	return held;
}

// What the models make of the input, in UTF-8 where asked.
std::string model_page(const std::string &option, const std::string &input, bool utf8)
{
	std::string page = reference_text_page(option, input);
	return utf8 ? reference_utf8(page) : page;
}

// The tails that leave a byte for the next step to decide: a full-width
// space, a lead byte before a line feed, a NUL, a CR and a space, and for
// the page for today's browsers a lead byte before a byte it escapes.
std::vector<std::string> tails()
{
	return {"\x81\x40", "\x82\n", std::string("\x82\0", 2), "\x82\r", "\x82 ", "\x82<"};
}

std::size_t tails_index(const std::string &tail)
{
	std::vector<std::string> all = tails();
	return static_cast<std::size_t>(std::find(all.begin(), all.end(), tail) - all.begin());
}

// Lines of 31 letters and a tail, enough of them to fill more than a block
// behind a first line of `shift` bytes, so that one tail meets the block's
// edge at each offset as the shift goes from 0 to 63.
std::string seam_input(const std::string &tail, std::size_t shift)
{
	std::string input = std::string(shift, 's') + "\r\n";
	std::string line = std::string(31, 'a') + tail + "b\r\n";
	while (input.size() < TEXT_BLOCK_SIZE + 4 * line.size())
		input += line;
	return input;
}

TEST(PageSeams, EveryTailAtEveryOffsetOfTheBlockEdge)
{
	std::vector<std::string> wrong;	// the runs that went wrong, by name
	for (const std::string option : {"", "-H", "-Z", "-w"}) {
		for (const std::string &tail : tails()) {
			for (std::size_t shift = 0; shift < 64; shift++) {
				std::string input = seam_input(tail, shift);
				RunResult r = run_mode(option, input, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE);
				if (r.status != 0 || !r.err.empty() || written(option, r.out) != reference_text_page(option, input))
					wrong.push_back("mode '" + option + "' tail " + std::to_string(tails_index(tail)) +
							" shift " + std::to_string(shift));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The same in UTF-8, where a character of three bytes (a kana, the
// ideographic space of two space units) meets the block's edge at each
// of its bytes, and the reader hands it out whole.
TEST(PageSeams, EveryTailAtEveryOffsetOfTheBlockEdgeInUtfEight)
{
	const std::string characters[] = {"\x81\x40", "\x82\xA0 ", " \x81\x40\x81\x40 ", "\x82\xA0\x81\x40<"};
	std::vector<std::string> wrong;
	for (const std::string option : {"", "-H", "-Z", "-w"}) {
		for (const std::string &tail : characters) {
			for (std::size_t shift = 0; shift < 64; shift++) {
				std::string input = seam_input(tail, shift);
				RunResult r = run_mode(option, input, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE, true, true);
				if (r.status != 0 || !r.err.empty() || written(option, r.out) != model_page(option, input, true))
					wrong.push_back("mode '" + option + "' character " + std::to_string(&tail - characters) +
							" shift " + std::to_string(shift));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// With -u the writer converts each block as it flushes it: every character
// that can meet the end of a block (a pair, a full-width space, a lead
// byte before a line feed, a pair that is none with its ASCII second byte
// read again, half-width katakana), and runs of pairs that the converter
// takes eight at a time, one of them broken by a pair of two UTF-8 bytes
// and a katakana, at every offset of a 64-byte window at the output
// block's edge, in each mode.
TEST(PageSeams, EveryCharacterAtEveryOffsetOfTheFlushInUtfEight)
{
	std::string run;
	for (int i = 0; i < 20; i++)
		run += "\x88\x9F";
	const std::string characters[] = {"\x82\xA0", "\x81\x40", "\x82\n", "\x85\x40", "\x81 ", "\xB1", "\xF0\x40", run,
					  run.substr(0, 10) + "\x83\x9F\x82\xA0\xB1" + run.substr(0, 18)};
	std::vector<std::string> wrong;
	for (const std::string option : {"", "-H", "-w"}) {
		for (const std::string &c : characters) {
			for (std::size_t shift = 0; shift < 64; shift++) {
				std::string input = seam_input(c, shift);
				std::size_t capacity = TEXT_BLOCK_SIZE > 64 ? TEXT_BLOCK_SIZE - shift : TEXT_BLOCK_SIZE;
				// The same text in UTF-8, where CP932 holds it, goes out as
				// it came, the output block's edge at each of its bytes.
				for (bool utf8_input : {false, true}) {
					if (utf8_input && !holds_as_cp932(input))
						continue;
					RunResult r = run_mode(option, input, TEXT_BLOCK_SIZE, capacity, true, utf8_input);
					if (r.status != 0 || !r.err.empty() ||
					    written(option, r.out) != reference_utf8(reference_text_page(option, input)))
						wrong.push_back("mode '" + option + "' character " + std::to_string(&c - characters) +
								" shift " + std::to_string(shift) + (utf8_input ? " from UTF-8" : ""));
				}
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Lines that hold every kind of run and every character a pass must see
// whole, each behind every shift from 0 to 63 bytes in one input, so that
// each of their bytes meets a read edge and a flush at every offset of a
// step, for read sizes and output blocks from a byte to the real block.
TEST(PageSeams, EveryLineAtEveryOffsetOfEveryBlock)
{
	const std::string lines[] = {
	    "a  b   c    d     e",
	    " \x81\x40 \x81\x40\x81\x40  \x81\x40 x",
	    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40"
	    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40 y",
	    std::string(70, ' ') + "z",
	    " " + std::string(40, '\x81') + "\x40 \x93\x81\x40 \x82  \x82\x20 ",
	    "\x82\r\xA0 \r \x81\r\x40 \r\r\n\r\r\x81",
	    std::string("\x82\0 \x81\x40", 5) + "\n\x81\t\x81\x40\t ",
	    "<a href=\"x\">&amp; \x82<b>  &\x81\x40>",
	    "\x81\x40" + std::string(80, 'x'),
	    " \x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40"
	    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40z",
	    " \x81\x40" + std::string(80, '\x82'),
	};
	std::vector<std::size_t> sizes = {1, 7, STEP + 1, 3 * STEP + 5, 4 * STEP + 1, 997, TEXT_BLOCK_SIZE};
	std::vector<std::string> wrong;
	for (const std::string &line : lines) {
		std::string input;
		for (std::size_t shift = 0; shift < 64; shift++)
			input += std::string(shift, 's') + line + "\r\n";
		// -H and -Z in UTF-8 convert such lines where they lie in the
		// reader's block, and hand them on from there.
		// And the lines that CP932 holds in UTF-8.
		for (const auto &[option, utf8, utf8_input] : std::vector<std::tuple<std::string, bool, bool>>{
			 {"", false, false}, {"-H", false, false}, {"-Z", false, false}, {"-w", false, false},
			 {"-H", true, false}, {"-Z", true, false}, {"", true, true}, {"-H", true, true},
			 {"-Z", true, true}, {"-w", true, true}}) {
			if (utf8_input && !holds_as_cp932(input))
				continue;
			std::string expected = model_page(option, input, utf8);
			for (std::size_t read_size : sizes) {
				for (std::size_t capacity : sizes) {
					if (read_size > TEXT_BLOCK_SIZE || capacity > TEXT_BLOCK_SIZE)
						continue;
					RunResult r = run_mode(option, input, read_size, capacity, utf8, utf8_input);
					if (r.status != 0 || !r.err.empty() || written(option, r.out) != expected)
						wrong.push_back("mode '" + option + (utf8 ? " -u" : "") +
								(utf8_input ? " from UTF-8" : "") + "' line " +
								std::to_string(&line - lines) + " reads " +
								std::to_string(read_size) + " block " + std::to_string(capacity));
				}
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Lines that the line loop takes (LF and CR LF, shorter and longer than
// its step, with runs of spaces and lead bytes across its steps) beside
// lines that it leaves (a lone CR, NUL, a byte that -w escapes), the whole
// mix behind every shift from 0 to 127 bytes, so that the real block's
// edge meets every offset of each line's steps, and the output block's
// edge moves with it. With -H and -Z in UTF-8 the lines in front of a line
// left are converted where they lie, and so is that line up to the byte
// that has it left: long runs of spaces of both widths end in a lone CR,
// a NUL and a line feed without its CR.
TEST(PageSeams, LinesTakenAndLeftAtEveryOffsetOfTheRealBlocks)
{
	if (TEXT_BLOCK_SIZE < 4096)
		return;	// the other seams tables drive the small blocks
	std::string fw;
	for (int i = 0; i < 40; i++)
		fw += i % 3 == 0 ? " \x81\x40" : "\x81\x40";
	const std::string mix = "short  line\r\n" + std::string(63, 'a') + "\r\n" + std::string(64, 'b') + "\r\n" +
				std::string(62, ' ') + "\x81\x40 \r\n" + "bare  lf\n" + std::string(130, ' ') + "\n" +
				"lone\rcr  \r\n" + std::string("nul\0  rest\r\n", 13) + "<&> escapes  \r\n" + fw +
				"\r\n" + std::string(65, '\x82') + " \x82  \r\n" + std::string(127, 'c') + "\x81\r\n" +
				"\r\n\n" + fw + "\rcr\r\n" + fw + std::string(" \0\r\n", 4) + fw + "\n" +
				std::string(100, ' ') + "\r x\r\n";
	std::vector<std::string> wrong;
	for (std::size_t shift = 0; shift < 128; shift++) {
		std::string input = std::string(shift, 's') + "\r\n";
		while (input.size() < TEXT_BLOCK_SIZE + 2 * mix.size())
			input += mix;
		for (const auto &[option, utf8] : std::vector<std::pair<std::string, bool>>{
			 {"", false}, {"-H", false}, {"-Z", false}, {"-w", false}, {"-H", true}, {"-Z", true}}) {
			RunResult r = run_mode(option, input, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE - shift % 64, utf8);
			if (r.status != 0 || !r.err.empty() || written(option, r.out) != model_page(option, input, utf8))
				wrong.push_back("mode '" + option + (utf8 ? " -u" : "") + "' shift " + std::to_string(shift));
		}
		// The lines of the mix that CP932 holds, in UTF-8.
		const std::string held = lines_held(input);
		for (const std::string option : {"", "-H", "-Z", "-w"}) {
			RunResult r = run_mode(option, held, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE - shift % 64, true, true);
			if (r.status != 0 || !r.err.empty() || written(option, r.out) != model_page(option, held, true))
				wrong.push_back("mode '" + option + " from UTF-8' shift " + std::to_string(shift));
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
