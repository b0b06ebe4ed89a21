// SPDX-License-Identifier: MIT
// Input in UTF-8 gives the page that the same text in Shift-JIS gives with
// -u: random tables and texts that CP932 holds (text and figures, quotes,
// the marks of amounts, full-width spaces, half-width katakana, CRs, NULs,
// a last line without its line feed), in every dialect and mode, at reads
// of 1 and 7 bytes and of the real block, and output blocks of as many.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gridcast/run.h"
#include "pagecast/run.h"
#include "reference/utf8.h"
#include "run_fixture.h"

namespace {

// Each test draws random Shift-JIS input, has the reference converter turn it into UTF-8, and runs
// the program on both: the Shift-JIS with -u at the real block size, the UTF-8 with --from=utf-8
// at several sizes. The two results must match; rounds that differ are gathered in a list that has
// to be empty at the end. The tests share this one generator, whose fixed seed makes a full run
// repeatable. Adding, dropping or reordering a draw changes the data that follows, and a test run
// alone sees other tables than it does after its neighbours.
std::mt19937 random_bytes(20261221);

// Uniform over 0 to n - 1; n must be at least 1, since n - 1 would wrap around at zero.
std::size_t below(std::size_t n)
{
	return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_bytes);
}

// A character that CP932 holds: text of both widths, a mark of amounts, a
// full-width space, a half-width katakana, ASCII.
std::string character()
{
	static const char *const wide[] = {"\x93\x8c", "\x8b\x9e", "\x82\xa0", "\x83\x41", "\x81\x40", "\x81\x8f",
					   "\x89\x7e", "\x81\xa3", "\x87\x40", "\x87\x54", "\xed\x40", "\xfa\x40",
					   "\x84\x9f", "\x83\x9f", "\x81\x98"};
	static const char ascii[] = "abcXYZ019 .-+$%()<>&@";
	// Of 100 draws, 0-34 give a two-byte character, 35-41 a half-width katakana from A1 to DF, and
	// the other 58 ASCII.
	std::size_t x = below(100);
	if (x < 35)
		return wide[below(sizeof wide / sizeof wide[0])];
	if (x < 42)
		return std::string(1, static_cast<char>(0xA1 + below(0xDF - 0xA1 + 1)));
	// The - 1 leaves out the literal's closing NUL. The set holds neither comma nor quote, so a
	// bare field made of these characters stays one field.
	return std::string(1, ascii[below(sizeof ascii - 1)]);
}

// From none to `most` characters; in bytes it may be twice as long.
std::string characters(std::size_t most)
{
	std::string s;
	for (std::size_t n = below(most + 1); n > 0; n--)
		s += character();
	return s;
}

// Kind 'N' gives a figure seven times in ten and otherwise falls through to the text forms, so
// number columns meet text as well.
std::string field(char kind)
{
	if (kind == 'N' && below(10) < 7) {
		std::string digits;
		for (std::size_t n = 1 + below(12); n > 0; n--)
			digits += static_cast<char>('0' + below(10));
		switch (below(6)) {
		case 0:
			return "-" + digits;
		case 1:
			// For digits "123" this is 123.12; for the single digit "7", 7.7.
			return digits + "." + digits.substr(0, 2);
		case 2:
			// "1234" becomes "1,234" in quotes; a single digit leaves nothing behind the comma,
			// which substr(1) allows.
			return "\"" + digits.substr(0, 1) + "," + digits.substr(1) + "\"";
		case 3:
			return digits + "\x89\x7e";	// 円
		case 4:
			return "\x81\xa3" + digits;	// ▲
		default:
			return digits;
		}
	}
	std::string f = characters(14);
	switch (below(8)) {
	case 0:
		return "\"" + f + "\"\"" + f + "\"";
	case 1:
		return "\"" + f + "," + f + "\"";
	case 2:
		// A line feed inside quotes, so one field spans two lines of input.
		return "\"two\nlines\"";
	default:
		return f;
	}
}

// One line per column, its kind and width, in parameters; the data in Shift-JIS in records.
struct Table {
	std::string parameters;
	std::string records;
};

Table random_table()
{
	Table t;
	std::string kinds;
	for (std::size_t n = 1 + below(8); n > 0; n--) {
		const char kind = "CCCNNX"[below(6)];
		const unsigned widths[] = {1, 2, 3, 4, 5, 8, 12, 31, 33};
		t.parameters += kind + std::to_string(widths[below(9)]) + "\r\n";
		kinds += kind;
	}
	for (std::size_t lines = 1 + below(300); lines > 0; lines--) {
		std::string line;
		// below(2) is drawn anew at each check but matters only once c reaches kinds.size(): half
		// of the records then get one field more than there are columns, of kind 'C'.
		for (std::size_t c = 0; c < kinds.size() + below(2); c++)
			line += (c > 0 ? "," : "") + field(c < kinds.size() ? kinds[c] : 'C');
		// The length is given because the NUL would otherwise end the literal at once.
		if (below(30) == 0)
			line += std::string("\0x", 2);
		// Puts a field with a bare CR in front, which moves the others one column along.
		if (below(30) == 0)
			line = "a\rb," + line;
		t.records += line + (below(3) == 0 ? "\n" : "\r\n");
	}
	// Takes off only the line feed, so a last record that ended in CR LF now ends in a lone CR.
	if (below(10) == 0)
		t.records.pop_back();
	return t;
}

std::string random_text()
{
	std::string text;
	for (std::size_t lines = 1 + below(300); lines > 0; lines--) {
		// A count of zero leaves the line empty.
		for (std::size_t n = below(30); n > 0; n--) {
			std::size_t x = below(10);
			text += x < 3 ? std::string(1 + below(5), ' ') : x < 5 ? std::string("\x81\x40") : character();
		}
		text += below(3) == 0 ? "\n" : "\r\n";
	}
	return text;
}

// A parameter file for the test's runs.
struct ParameterFile {
	// mkstemp writes the chosen name over the X's, so this has to be a writable array.
	char path[40] = "/tmp/utf8_input_runs_test.XXXXXX";
	explicit ParameterFile(const std::string &records)
	{
		int fd = mkstemp(path);
		EXPECT_EQ(write(fd, records.data(), records.size()), static_cast<ssize_t>(records.size()));
		close(fd);
	}
	// The file goes with the object, which must therefore outlive the runs given its path.
	~ParameterFile() { unlink(path); }
};

std::vector<std::size_t> block_sizes()
{
	std::vector<std::size_t> sizes;
	// Keeps the small sizes from exceeding the real block if that is ever set below them.
	for (std::size_t size : {std::size_t{1}, std::size_t{7}, TEXT_BLOCK_SIZE})
		if (size <= TEXT_BLOCK_SIZE)
			sizes.push_back(size);
	return sizes;
}

TEST(Utf8Input, TablesGiveTheShiftJisPageInUtfEight)
{
	const std::vector<std::vector<std::string>> dialects = {{}, {"-q"}, {"-t"}, {"-w"}, {"-q", "-t", "-w"}, {"-q", "-w"}};
	std::vector<std::string> wrong;
	for (int round = 0; round < 40; round++) {
		Table table = random_table();
		// The comparison means something only if the conversion loses nothing, so a table outside
		// CP932 stops the test here.
		ASSERT_TRUE(holds_as_cp932(table.records));
		ParameterFile parameters(table.parameters);
		const std::string utf8 = reference_utf8(table.records);
		for (const std::vector<std::string> &options : dialects) {
			std::vector<std::string> sjis_args = {"gridcast", "-u"}, utf8_args = {"gridcast", "--from=utf-8"};
			sjis_args.insert(sjis_args.end(), options.begin(), options.end());
			utf8_args.insert(utf8_args.end(), options.begin(), options.end());
			sjis_args.push_back(parameters.path);
			utf8_args.push_back(parameters.path);
			// One expected page per dialect, made at the full block size, serves for all the sizes
			// below.
			RunResult expected = run_on(run_gridcast, sjis_args, table.records, TEXT_BLOCK_SIZE);
			for (std::size_t size : block_sizes()) {
				RunResult got = run_on(run_gridcast, utf8_args, utf8, size);
				// Index 2 exists even without options, as the parameter path then stands there.
				if (got.status != expected.status || got.out != expected.out || got.err != expected.err)
					wrong.push_back("round " + std::to_string(round) + " " + utf8_args[2] + " blocks of " +
							std::to_string(size));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// No parameter file is passed here; the table's parameters go unused, though drawing them still
// advances the generator. Only status and standard output are compared.
TEST(Utf8Input, MeasuredFilesAreTheShiftJisFilesMeasuredWithU)
{
	std::vector<std::string> wrong;
	for (int round = 0; round < 40; round++) {
		Table table = random_table();
		const std::string utf8 = reference_utf8(table.records);
		for (const std::vector<std::string> &options :
		     std::vector<std::vector<std::string>>{{}, {"-q"}, {"-t"}, {"-q", "-t"}}) {
			std::vector<std::string> sjis_args = {"gridcast", "-u"}, utf8_args = {"gridcast", "--from=utf-8"};
			sjis_args.insert(sjis_args.end(), options.begin(), options.end());
			utf8_args.insert(utf8_args.end(), options.begin(), options.end());
			sjis_args.push_back("--measure");
			utf8_args.push_back("--measure");
			RunResult expected = run_on(run_gridcast, sjis_args, table.records, TEXT_BLOCK_SIZE);
			for (std::size_t size : block_sizes()) {
				RunResult got = run_on(run_gridcast, utf8_args, utf8, size);
				if (got.status != expected.status || got.out != expected.out)
					wrong.push_back("round " + std::to_string(round) + " blocks of " + std::to_string(size));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(Utf8Input, TextsGiveTheShiftJisPageInUtfEight)
{
	std::vector<std::string> wrong;
	for (int round = 0; round < 40; round++) {
		const std::string text = random_text();
		const std::string utf8 = reference_utf8(text);
		for (const std::string mode : {"", "-H", "-Z", "-w"}) {
			std::vector<std::string> sjis_args = {"pagecast", "-u"}, utf8_args = {"pagecast", "--from=utf-8"};
			// The empty mode stands for no option; pushed as it is, it would reach the program as
			// an empty argument.
			if (!mode.empty()) {
				sjis_args.push_back(mode);
				utf8_args.push_back(mode);
			}
			RunResult expected = run_on(run_pagecast, sjis_args, text, TEXT_BLOCK_SIZE);
			for (std::size_t size : block_sizes()) {
				RunResult got = run_on(run_pagecast, utf8_args, utf8, size);
				if (got.status != expected.status || got.out != expected.out || got.err != expected.err)
					wrong.push_back("round " + std::to_string(round) + " '" + mode + "' blocks of " +
							std::to_string(size));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
