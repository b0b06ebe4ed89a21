// SPDX-License-Identifier: MIT
// Deterministic Shift-JIS inputs for the benchmark, the same bytes on every
// machine and every run.
//
//   make_input SHAPE[.utf8] BYTES
//
// Shapes for gridcast (the parameter file for each is in bench/run.sh):
//   csv           records like a real export, for bench.prm's five columns
//   csv-short     eight short ASCII fields a record
//   csv-numeric   five long numbers a record
//   csv-kanji     three fields of double-byte text a record
//   export        a spreadsheet's CSV export, for export.prm's ten columns: a
//                 heading, then records with quoted formatted numbers
//                 ("1,234", "\x81\x8f112,500", marks and signs), quoted text
//                 with commas and "", now and then <, > or &, and a few
//                 cells of two lines
// and for pagecast:
//   text          lines like a real notice: prose, tables lined up with
//                 spaces, full-width indents, mixed runs, markup
//   text-plain    prose without any space
//   text-spaces   lines of ASCII spaces only
//   text-fullwidth lines of full-width spaces only
//
// The output ends at the first line end at or past BYTES. Lines end in
// CR LF, as DOS exports do.
//
// SHAPE.utf8 (csv.utf8, say) is the same text in UTF-8: the bytes of SHAPE
// decoded with the programs' own converter, as a browser decodes a
// Shift_JIS page and as -u writes. BYTES still counts the Shift-JIS bytes,
// so the UTF-8 form holds exactly the records or lines of the Shift-JIS
// input of that size, in more bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/sjis_unicode.h"

namespace {

const char *const WORDS[] = {
    "\x8a\x94\x8e\xae\x89\xef\x8e\xd0",			// 株式会社
    "\x93\x8c\x8b\x9e",					// 東京
    "\x91\xe5\x8d\xe3",					// 大阪
    "\x82\xe8\x82\xf1\x82\xb2",				// りんご
    "\x82\xdd\x82\xa9\x82\xf1",				// みかん
    "\x83\x81\x83\x8d\x83\x93",				// メロン
    "\x82\xd4\x82\xc7\x82\xa4\x81\x69\x8b\x90\x95\xf4\x81\x6a", // ぶどう（巨峰）
    "\x82\xa8\x8d\xce\x95\xe9",				// お歳暮
    "\x94\x4e\x96\x96\x94\x4e\x8e\x6e",			// 年末年始
    "\x89\x63\x8b\xc6",					// 営業
    "\x8e\xf3\x95\x74",					// 受付
    "\x92\xf7\x90\xd8",					// 締切
    "\x82\xa8\x93\xcd\x82\xaf",				// お届け
    "\x94\xf5\x8d\x6c",					// 備考
    "\x95\xd4\x95\x69",					// 返品
    "\x94\xa0\x93\xfc\x82\xe8",				// 箱入り
    "\x90\x94\x97\xca",					// 数量
    "\x92\x50\x89\xbf",					// 単価
    "\x8b\xe0\x8a\x7a",					// 金額
    "\x8d\x87\x8c\x76",					// 合計
    "\x8f\xc1\x94\xef\x90\xc5",				// 消費税
    "\xb6\xc0\xb6\xc5",					// ｶﾀｶﾅ
    "\xbb\xdd\xcc\xdf\xd9",				// ｻﾝﾌﾟﾙ
    "\x8f\xa4\x95\x69\x94\xd4\x8d\x86",			// 商品番号
    "\x8e\xe6\x88\xb5\x93\x58",				// 取扱店
    "\x90\x56\x94\x4e",					// 新年
    "\x82\xe6\x82\xeb\x82\xb5\x82\xad\x82\xa8\x8a\xe8\x82\xa2\x82\xa2\x82\xbd\x82\xb5\x82\xdc\x82\xb7",
    "\x95\x5c\x8e\xa6",					// 表示
    "\x89\xbf\x8a\x69",					// 価格
    "\x89\x7e",						// 円
    "\x91\xe6\x82\x50\x8e\x6c\x94\xbc\x8a\xfa",		// 第１四半期
    "\x97\x5c\x92\xe8",					// 予定
    "\x81\xa7\x31\x30\x30\x2d\x30\x30\x30\x31",		// 〒100-0001
    "\x93\x64\x98\x62",					// 電話
    "Item",
    "Tokyo",
    "<b>",
    "&amp;",
};
constexpr unsigned WORD_COUNT = sizeof WORDS / sizeof WORDS[0];
const char FULL_WIDTH_SPACE[] = "\x81\x40";
const char COMMA_MARK[] = "\x81\x41";	// 、
const char PERIOD_MARK[] = "\x81\x42";	// 。

std::uint64_t state = 0x9E3779B97F4A7C15u;

unsigned next(unsigned bound)
{
	state ^= state << 13;
	state ^= state >> 7;
	state ^= state << 17;
	return static_cast<unsigned>(state % bound);
}

bool chance(unsigned one_in)
{
	return next(one_in) == 0;
}

const char *word()
{
	return WORDS[next(WORD_COUNT)];
}

// A word without the markup that closes the list.
const char *text_word()
{
	return WORDS[next(WORD_COUNT - 2)];
}

void add_number(std::string &line, unsigned long long bound)
{
	line += std::to_string(static_cast<unsigned long long>(next(1u << 31)) * next(1u << 16) % bound);
}

void add_words(std::string &line, unsigned n)
{
	for (; n > 0; n--)
		line += word();
}

void add_csv_record(std::string &line)
{
	// name: two to four words, now and then quoted around a comma
	if (chance(8))
		line += std::string("\"") + word() + word() + "," + word() + "\"";
	else
		add_words(line, 2 + next(3));
	line += ',';
	add_number(line, 100000);	// quantity
	line += ',';
	if (chance(10))
		line += '-';		// unit price, now and then negative
	add_number(line, 100000);
	line += '.';
	add_number(line, 100);
	line += ',';
	add_number(line, 10000000000ull);	// amount
	line += ',';
	if (!chance(4)) {		// note: empty a quarter of the time
		if (chance(10))
			line += std::string("\"") + word() + "\"\"" + word() + "\"\"\"";
		else
			add_words(line, 2 + next(4));
	}
	line += "\r\n";
}

const char YEN[] = "\x81\x8f";	// ￥
const char TRIANGLE[] = "\x81\xa3";	// ▲

// A whole number with a comma between every three digits, as a sheet's
// number format writes it.
std::string grouped(unsigned long long n)
{
	std::string digits = std::to_string(n);
	for (std::size_t at = digits.size(); at > 3; at -= 3)
		digits.insert(at - 3, ",");
	return digits;
}

// A sheet quotes a formatted value only where it holds a comma.
void add_sheet_value(std::string &line, const std::string &text)
{
	if (text.find(',') != std::string::npos || text.find('"') != std::string::npos ||
	    text.find('\n') != std::string::npos) {
		std::string quoted = "\"";
		for (char c : text)
			quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
		line += quoted + "\"";
	} else {
		line += text;
	}
}

void add_export_heading(std::string &line)
{
	line += "\x93\x60\x95\x5b\x94\xd4\x8d\x86,\x93\xfa\x95\x74,\x8e\xe6\x88\xf8\x90\xe6,"	// 伝票番号,日付,取引先,
		"\x8f\xa4\x95\x69,\x90\x94\x97\xca,\x92\x50\x89\xbf,\x8b\xe0\x8a\x7a,"	// 商品,数量,単価,金額,
		"\x90\xc5\x97\xa6,\x94\xf5\x8d\x6c,\x92\x53\x93\x96\r\n";	// 税率,備考,担当
}

void add_export_record(std::string &line)
{
	add_number(line, 1000000);	// slip number
	line += ",2024/";
	line += std::to_string(1 + next(12)) + "/" + std::to_string(1 + next(28)) + ",";
	std::string customer = std::string(text_word()) + text_word();	// now and then with a branch behind a comma
	if (chance(8))
		customer += std::string(",") + text_word();
	add_sheet_value(line, customer);
	line += ',';
	std::string item = std::string(text_word()) + text_word();
	if (chance(30))
		item += std::string("\"") + text_word() + "\"";	// a name in quotes
	if (chance(60))
		item += chance(2) ? " <" : " & ";	// markup a page escapes
	add_sheet_value(line, item);
	line += ',';
	add_number(line, 1000);	// quantity
	line += ',';
	unsigned long long price = next(100000);
	add_sheet_value(line, grouped(price));
	line += ',';
	unsigned long long amount = static_cast<unsigned long long>(next(1u << 20)) * next(1000);
	std::string figure = grouped(amount);
	switch (next(4)) {
	case 0: figure = YEN + figure; break;
	case 1: figure += "\x89\x7e"; break;	// 円
	case 2: if (chance(3)) figure = TRIANGLE + figure; break;
	default: figure = std::to_string(amount); break;
	}
	add_sheet_value(line, figure);
	line += ',';
	line += chance(5) ? "8%," : "10%,";
	if (!chance(3)) {	// a note, a third of the time empty, now and then of two lines
		std::string note;
		for (unsigned n = 2 + next(4); n > 0; n--)
			note += text_word();
		if (chance(80))
			note += std::string("\n") + text_word() + text_word();
		add_sheet_value(line, note);
	}
	line += ',';
	line += text_word();
	line += "\r\n";
}

void add_spaces(std::string &line, unsigned n)
{
	line.append(n, ' ');
}

void add_prose(std::string &line)
{
	for (unsigned n = 3 + next(8); n > 0; n--) {
		line += word();
		if (chance(5))
			line += COMMA_MARK;
		else if (chance(6))
			line += ' ';
	}
	line += PERIOD_MARK;
}

void add_text_line(std::string &line)
{
	switch (next(10)) {
	case 0:
		break;			// empty line
	case 1:
	case 2:
	case 3:
		add_prose(line);
		break;
	case 4:
	case 5:
	case 6:
		// a table row lined up with ASCII spaces
		for (unsigned column = 0; column < 3 + next(3); column++) {
			std::size_t start = line.size();
			line += word();
			if (chance(2))
				add_number(line, 100000);
			std::size_t used = line.size() - start;
			add_spaces(line, used < 16 ? static_cast<unsigned>(16 - used) : 2 + next(3));
		}
		break;
	case 7:
	case 8:
		// indented with full-width spaces
		for (unsigned n = 1 + next(4); n > 0; n--)
			line += FULL_WIDTH_SPACE;
		add_prose(line);
		break;
	default:
		// runs that mix both kinds of space
		line += word();
		line += " ";
		line += FULL_WIDTH_SPACE;
		line += " ";
		line += word();
		line += FULL_WIDTH_SPACE;
		add_spaces(line, 1 + next(5));
		line += word();
		break;
	}
	line += "\r\n";
}

void add_short_record(std::string &line)
{
	static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	for (int field = 0; field < 8; field++) {
		if (field > 0)
			line += ',';
		for (unsigned n = 1 + next(6); n > 0; n--)
			line += letters[next(sizeof letters - 1)];
	}
	line += "\r\n";
}

void add_numeric_record(std::string &line)
{
	for (int field = 0; field < 5; field++) {
		if (field > 0)
			line += ',';
		if (chance(8))
			line += '-';
		add_number(line, 1000000000000ull);
		add_number(line, 1000000ull);
		line += '.';
		add_number(line, 1000);
	}
	line += "\r\n";
}

void add_kanji_record(std::string &line)
{
	for (int field = 0; field < 3; field++) {
		if (field > 0)
			line += ',';
		for (unsigned n = 0; n < 4 + next(8); n++) {
			const char *w = word();
			if (static_cast<unsigned char>(w[0]) >= 0x81)	// double-byte words only
				line += w;
		}
	}
	line += "\r\n";
}

void add_plain_line(std::string &line)
{
	add_prose(line);
	for (std::size_t at = 0; (at = line.find(' ', at)) != std::string::npos;)
		line.erase(at, 1);
	line += "\r\n";
}

void add_space_line(std::string &line)
{
	add_spaces(line, 1 + next(80));
	line += "\r\n";
}

void add_full_width_line(std::string &line)
{
	for (unsigned n = 1 + next(40); n > 0; n--)
		line += FULL_WIDTH_SPACE;
	line += "\r\n";
}

enum Shape { CSV, CSV_SHORT, CSV_NUMERIC, CSV_KANJI, EXPORT, TEXT, TEXT_PLAIN, TEXT_SPACES, TEXT_FULL_WIDTH, NO_SHAPE };

Shape shape_named(const char *name)
{
	const char *const names[] = {"csv", "csv-short", "csv-numeric", "csv-kanji", "export",
				     "text", "text-plain", "text-spaces", "text-fullwidth"};
	for (int i = 0; i < NO_SHAPE; i++)
		if (std::strcmp(name, names[i]) == 0)
			return static_cast<Shape>(i);
	return NO_SHAPE;
}

void add_line(Shape shape, std::string &line)
{
	switch (shape) {
	case CSV: add_csv_record(line); break;
	case CSV_SHORT: add_short_record(line); break;
	case CSV_NUMERIC: add_numeric_record(line); break;
	case CSV_KANJI: add_kanji_record(line); break;
	case EXPORT: add_export_record(line); break;
	case TEXT: add_text_line(line); break;
	case TEXT_PLAIN: add_plain_line(line); break;
	case TEXT_SPACES: add_space_line(line); break;
	case TEXT_FULL_WIDTH: add_full_width_line(line); break;
	case NO_SHAPE: break;
	}
}

const char UTF8_SUFFIX[] = ".utf8";

// Whether a shape's name asks for the UTF-8 form; if so, the suffix is cut
// off `name`.
bool take_utf8_suffix(std::string &name)
{
	const std::size_t suffix = sizeof UTF8_SUFFIX - 1;
	if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, UTF8_SUFFIX) != 0)
		return false;
	name.resize(name.size() - suffix);
	return true;
}

bool write_bytes(const void *bytes, std::size_t n)
{
	return std::fwrite(bytes, 1, n, stdout) == n;
}

// Writes a block in UTF-8. The converter reads up to a STEP past its
// input and writes up to a STEP past what it returns, hence the margins;
// a lead byte at the block's end, which whole lines never leave, would
// wait in *held for the next block.
bool write_utf8_block(const std::string &block, unsigned char *held)
{
	static std::vector<unsigned char> from;
	static std::vector<unsigned char> to;
	from.assign(block.begin(), block.end());
	from.resize(block.size() + STEP);
	to.resize(utf8_room(block.size()) + STEP);
	return write_bytes(to.data(), PORTABLE_UTF8_CONVERSION.convert(from.data(), block.size(), held, to.data()));
}

} // namespace

int main(int argc, char *argv[])
{
	std::string name = argc == 3 ? argv[1] : "";
	const bool utf8 = take_utf8_suffix(name);
	Shape shape = shape_named(name.c_str());
	if (shape == NO_SHAPE) {
		std::fputs("usage: make_input csv|csv-short|csv-numeric|csv-kanji|export|"
			   "text|text-plain|text-spaces|text-fullwidth[.utf8] BYTES\n", stderr);
		return 2;
	}
	if (utf8)
		PORTABLE_UTF8_CONVERSION.prepare();
	unsigned char held = 0;
	unsigned long long size = std::strtoull(argv[2], nullptr, 10);
	std::string block;
	unsigned long long written = 0;
	while (written < size) {
		block.clear();
		if (shape == EXPORT && written == 0)
			add_export_heading(block);
		while (block.size() < (1u << 20) && written + block.size() < size) {
			std::string line;
			add_line(shape, line);
			block += line;
		}
		if (!(utf8 ? write_utf8_block(block, &held) : write_bytes(block.data(), block.size())))
			return 1;
		written += block.size();
	}
	unsigned char last[4];
	if (utf8 && !write_bytes(last, finish_sjis_to_utf8(&held, last)))
		return 1;
	return std::fflush(stdout) == 0 ? 0 : 1;
}
