// SPDX-License-Identifier: MIT
// The marks of a block against a plain walk over its characters: which
// bytes are structural, which begin a double-byte character, and whether a
// structural byte is a second byte, for runs of lead-byte values of every
// length at every place of a 64-byte step, in each form the build has.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/character_model.h"
#include "gridcast/block_marks.h"

namespace {

// A reader's block: the bytes, the stop byte, then slack.
std::vector<unsigned char> block_of(const std::string &bytes)
{
	std::vector<unsigned char> block(bytes.begin(), bytes.end());
	block.push_back(0);
	block.resize(block.size() + 128, 0xEE);
	return block;
}

// The forms the build has and the processor runs, each with its entry point.
struct MarkForm {
	const char *name;
	void (*mark)(const unsigned char *, std::size_t, std::size_t, bool, bool, BlockMarks *);
};

std::vector<MarkForm> forms()
{
	std::vector<MarkForm> all = {{"portable", mark_block<PORTABLE_FORM>}};
#ifdef SJISCAST_HAVE_SSE2
	all.push_back({"SSE2", mark_block<SSE2_FORM>});
#endif
#ifdef SJISCAST_HAVE_AVX2
	if (cpu_form_available(AVX2_FORM))
		all.push_back({"AVX2", mark_block<AVX2_FORM>});
#endif
	return all;
}

// Marks `bytes` from `from` on, and checks every bit against a walk that
// takes a lead byte and the byte after it as one character.
void expect_marks(const std::string &bytes, std::size_t from = 0)
{
	if (bytes.size() > TEXT_BLOCK_SIZE)
		return;	// more than a reader's block holds in a build of small blocks
	std::vector<unsigned char> block = block_of(bytes);
	const std::size_t end = bytes.size();
	for (const MarkForm &form : forms()) {
		static BlockMarks marks;
		form.mark(block.data(), from, end, true, true, &marks);
		bool second_structural = false;
		bool second = false;	// the byte is the second byte of a character
		for (std::size_t i = from; i <= end; i++) {
			unsigned char b = block[i];
			bool structural = i == end || b <= '\r' || b == ',' || b == '"';
			bool begins = i < end && !second && is_sjis_lead_byte(b);
			SCOPED_TRACE("byte " + std::to_string(i) + " of " + std::to_string(end) + ", " + form.name);
			EXPECT_EQ(marked(marks.structural, i), structural);
			EXPECT_EQ(marked(marks.begins, i), begins);
			EXPECT_EQ(marked(marks.escapes, i), i < end && (b == '<' || b == '>' || b == '&'));
			second_structural |= i < end && structural && second;
			second = begins;
		}
		for (std::size_t i = from & ~std::size_t{63}; i < from; i++) {
			EXPECT_FALSE(marked(marks.structural, i)) << i;
			EXPECT_FALSE(marked(marks.begins, i)) << i;
			EXPECT_FALSE(marked(marks.escapes, i)) << i;
		}
		EXPECT_EQ(marks.second_structural, second_structural) << form.name;
		EXPECT_EQ(marks.end, end);
	}
}

TEST(BlockMarks, RunsOfLeadByteValuesOfEveryLengthAtEveryPlace)
{
	for (std::size_t at = 0; at < 64; at++) {
		for (std::size_t run = 0; run <= 130; run++) {
			// The run is followed by a character that is not a lead byte
			// (its second byte, or a letter), so the pairs run up to it.
			std::string bytes = std::string(at, 'a') + std::string(run, '\x93') + "\x40" + "b";
			expect_marks(bytes);
		}
	}
}

TEST(BlockMarks, StructuralBytesAndSecondBytes)
{
	const std::string cases[] = {
	    std::string("a,b\"c\r\nd\te\0f", 12),	     // every structural byte, and a tab among them
	    "\x82\xA0,\x93\xFA,x",	     // whole characters before commas
	    "\x82,x",		     // a comma that is a second byte
	    "ab\x93\xFA\x82\n",	     // a lead byte before a line feed
	    "\x81\x81\x81,",	     // an odd run: the comma is a second byte
	    "\x81\x81\x81\x81,",	     // an even run: it is not
	    std::string(63, 'a') + "\x82,",	     // across a step's edge
	    std::string(62, 'a') + "\x82\xA0\x82,",
	    "\xA0\xDF\x80\xFD\xFF,",	     // bytes of 0x80 or more that are not lead bytes
	    std::string(60, 'a') + "<b>&amp;\x82<=>%",	     // escapes across a step's edge, one a second byte
	    "",
	};
	for (const std::string &c : cases) {
		SCOPED_TRACE(c);
		expect_marks(c);
	}
	// From a line's start inside the block; the bytes in front stay
	// unmarked and set nothing.
	expect_marks("\x82,x\n" + std::string(100, 'y') + ",\x93\xFA", 4);
	expect_marks(std::string(70, '\x82') + "\n" + "a,b", 71);
}

} // namespace
