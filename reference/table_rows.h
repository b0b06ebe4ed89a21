// SPDX-License-Identifier: MIT
// The table's cell and row rules as plain walks over whole records, one
// byte at a time, with nothing shared with the program but the lead-byte
// test: the model that gridcast's scanner must agree with, shared by the
// fuzz target, the unit tables and the benchmark.

#ifndef REFERENCE_TABLE_ROWS_H
#define REFERENCE_TABLE_ROWS_H

#include <string>
#include <vector>

#include "common/character_model.h"
#include "reference/escape.h"
#include "reference/text_stream.h"

struct ReferenceColumn {
	char kind;		// 'C' or 'N', or with -q 'X' for a hidden column; without -q ignored
				// columns are left out
	std::size_t width;
};

struct ReferenceOptions {
	bool spreadsheet;	// -q
	bool heading;		// -t
	bool web;		// -w
};

// A field as its characters: each one byte, or a lead byte and the byte
// after it; a lead byte with no byte after it in the field is one alone.
struct ReferenceField {
	std::vector<std::string> units;
};

inline bool lead_at(const std::string &s, std::size_t at)
{
	return is_sjis_lead_byte(static_cast<unsigned char>(s[at]));
}

// A character field of a line, from `at` on: double quotes flip the
// quoted state and are dropped; a comma outside them ends the field.
inline ReferenceField toggled_field(const std::string &line, std::size_t &at)
{
	ReferenceField f;
	bool quoted = false;
	while (at < line.size()) {
		if (lead_at(line, at)) {
			f.units.push_back(line.substr(at, 2));
			at += 2;
		} else if (line[at] == ',' && !quoted) {
			at++;
			break;
		} else if (line[at] == '"') {
			quoted = !quoted;
			at++;
		} else {
			f.units.push_back(line.substr(at++, 1));
		}
	}
	return f;
}

// A numeric field of a line, from `at` on: up to the next comma.
inline ReferenceField comma_field(const std::string &line, std::size_t &at)
{
	ReferenceField f;
	while (at < line.size() && line[at] != ',') {
		std::size_t n = lead_at(line, at) ? 2 : 1;
		f.units.push_back(line.substr(at, n));
		at += n;
	}
	if (at < line.size())
		at++;	// the comma
	return f;
}

// The fields of one record as a spreadsheet writes it (-q), from `at` in
// the text on, which has no CR: a field that begins with a double quote
// runs to its closing quote, "" in it is one double quote and a line feed
// in it one blank; a NUL ends the record's text up to the next line feed.
// Leaves `at` behind the record.
inline std::vector<ReferenceField> spreadsheet_record(const std::string &text, std::size_t &at)
{
	std::vector<ReferenceField> fields(1);
	bool quoted = false;
	bool begun = false;
	while (at < text.size()) {
		char b = text[at];
		ReferenceField &f = fields.back();
		if (b == '\0') {
			std::size_t lf = text.find('\n', at);
			at = lf == std::string::npos ? text.size() : lf + 1;
			return fields;
		}
		if (lead_at(text, at)) {
			bool alone = at + 1 == text.size() || text[at + 1] == '\n' || text[at + 1] == '\0';
			f.units.push_back(text.substr(at, alone ? 1 : 2));
			at += alone ? 1 : 2;
			begun = true;
			continue;
		}
		at++;
		if (quoted) {
			if (b == '"' && at < text.size() && text[at] == '"') {
				f.units.push_back("\"");
				at++;
			} else if (b == '"') {
				quoted = false;
			} else {
				f.units.push_back(b == '\n' ? " " : std::string(1, b));
			}
			continue;
		}
		if (b == '\n')
			return fields;
		if (b == '"' && !begun) {
			quoted = true;
		} else if (b == ',') {
			fields.emplace_back();
			begun = false;
			continue;
		} else {
			f.units.push_back(std::string(1, b));
		}
		begun = true;
	}
	return fields;
}

// A character cell: the field cut (character_text) or padded to the
// width. Where the cut leaves a lead byte as the cell's last byte, alone or
// with its second byte behind the cut, that byte becomes a blank.
inline std::string character_text(const ReferenceField &f, std::size_t width)
{
	std::string cell;
	for (const std::string &u : f.units) {
		if (cell.size() == width)
			break;
		if (cell.size() + u.size() > width || (cell.size() + 1 == width && lead_at(u, 0))) {
			cell += ' ';
			break;
		}
		cell += u;
	}
	return cell;
}

inline std::string character_cell(const ReferenceField &f, std::size_t width)
{
	std::string cell = character_text(f, width);
	return cell + std::string(width - cell.size(), ' ');
}

// A heading's cell over a numeric column on a page for today's browsers:
// the field as a character cell takes it, right-aligned.
inline std::string right_aligned_heading(const ReferenceField &f, std::size_t width)
{
	std::string cell = character_text(f, width);
	return std::string(width - cell.size(), ' ') + cell;
}

// Whether the characters make a plain number: ASCII digits, then
// optionally one point and more digits.
inline bool plain_number(const std::vector<std::string> &units)
{
	std::string text;
	for (const std::string &u : units)
		text += u.size() == 1 ? u : "x";
	std::size_t point = text.find('.');
	std::string integer = text.substr(0, point);
	std::string fraction = point == std::string::npos ? "1" : text.substr(point + 1);
	auto digits = [](const std::string &t) {
		return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
	};
	return digits(integer) && digits(fraction);
}

// A numeric field's number text: minus signs in front of the first other
// character are the sign; a comma after every three integer places,
// counted from the right, unless the field has an exponent letter, or,
// with -q, unless the rest is no plain number.
inline std::string number_text(const ReferenceField &f, bool spreadsheet)
{
	char sign = ' ';
	std::vector<std::string> units;
	std::size_t places = 0;
	bool exponent = false, point = false, started = false;
	for (const std::string &u : f.units) {
		if (u == "-" && !started) {
			sign = '-';
			continue;
		}
		units.push_back(u);
		if (u == "e" || u == "E")
			exponent = true;
		if (u == ".")
			point = true;
		else if (u != "-")
			started = true, places += !point;
	}
	std::size_t n = spreadsheet ? (plain_number(units) ? places : 0) : exponent ? 0 : places;
	std::string number(1, sign);
	for (std::size_t k = 1; k <= units.size(); k++) {
		number += units[k - 1];
		if (k + 3 <= n && (n - k) % 3 == 0)
			number += ',';
	}
	return number;
}

// A numeric cell: the number text right-aligned, or '#' when it does not
// fit.
inline std::string numeric_cell(const ReferenceField &f, std::size_t width, bool spreadsheet)
{
	std::string number = number_text(f, spreadsheet);
	if (number.size() > width)
		return std::string(width, '#');
	return std::string(width - number.size(), ' ') + number;
}

// One row, without its line end, from the fields of its record.
inline std::string reference_row(const std::vector<ReferenceColumn> &columns, const std::vector<ReferenceField> &fields,
				 bool second_colour, bool heading, ReferenceOptions options)
{
	const bool web = options.web;
	std::string row = web ? (heading ? "<tr class=\"h\">" : second_colour ? "<tr class=\"b\">" : "<tr class=\"a\">")
			      : (second_colour ? "<tr bgcolor=\"#FFFFCC\">" : "<tr bgcolor=\"#CCFFFF\">");
	const std::string td = heading ? "th" : "td";
	for (std::size_t i = 0; i < columns.size(); i++) {
		ReferenceField empty;
		const ReferenceField &f = i < fields.size() ? fields[i] : empty;
		if (columns[i].kind == 'X')
			continue;	// -q: a hidden column takes its field and shows nothing
		bool number = columns[i].kind == 'N';
		std::string cell = number && !heading ? numeric_cell(f, columns[i].width, options.spreadsheet)
				   : number && web ? right_aligned_heading(f, columns[i].width)
						   : character_cell(f, columns[i].width);
		if (web)
			row += "<" + td + (number ? " class=\"n\">" : ">") + reference_escaped(cell) + "</" + td + ">";
		else
			row += "<" + td + " nowrap" + (number ? " align=\"right\">" : ">") + cell + "</" + td + ">";
	}
	return row + "</tr>";
}

// The fields of a line in the default dialect, as many as there are
// columns; a line's text ends at its first NUL. The heading's fields are
// all read as a character column reads them.
inline std::vector<ReferenceField> line_fields(const std::vector<ReferenceColumn> &columns, const std::string &line,
					       bool heading)
{
	std::vector<ReferenceField> fields;
	std::size_t at = 0;
	for (const ReferenceColumn &c : columns)
		fields.push_back(c.kind == 'C' || heading ? toggled_field(line, at) : comma_field(line, at));
	return fields;
}

// The next line of the text from `at` on, its text ending at its first
// NUL; leaves `at` behind its line feed.
inline std::string next_line_text(const std::string &text, std::size_t &at)
{
	std::size_t lf = text.find('\n', at);
	std::size_t end = lf == std::string::npos ? text.size() : lf;
	std::string line = text.substr(at, end - at);
	at = end + 1;
	return line.substr(0, line.find('\0'));
}

// A page for today's browsers has its rows in blocks, each a table of
// its own: the heading (-t) alone in a <thead>, then 500 rows a block in a
// <tbody>, the last block with what is left. Writes the markup in front
// of the next row, where a block begins.
struct ReferenceBlocks {
	bool heading;		// the current block is the heading's
	std::size_t left;	// rows it has room for
};

constexpr std::size_t REFERENCE_BLOCK_ROWS = 500;

inline std::string block_closing(const ReferenceBlocks &blocks)
{
	return blocks.heading ? "</thead></table></div>\n" : "</tbody></table></div>\n";
}

inline std::string before_row(ReferenceBlocks &blocks)
{
	std::string markup;
	if (blocks.left == 0) {
		markup = block_closing(blocks) + "<div class=\"rows\"><table><tbody>\n";
		blocks = {false, REFERENCE_BLOCK_ROWS};
	}
	blocks.left--;
	return markup;
}

// All the rows that the text (CRs dropped, cut at Ctrl-Z) makes, each
// with its line end; on a page for today's browsers in their blocks, the
// last one closed.
inline std::string reference_rows(const std::vector<ReferenceColumn> &columns, const std::string &text,
				  ReferenceOptions options)
{
	ReferenceBlocks blocks = {options.heading, options.heading ? 1 : REFERENCE_BLOCK_ROWS};
	std::string rows = !options.web ? ""
			   : options.heading ? "<div class=\"head\"><table><thead>\n"
					     : "<div class=\"rows\"><table><tbody>\n";
	bool second_colour = false;
	bool heading = options.heading;
	for (std::size_t at = 0; at < text.size();) {
		std::vector<ReferenceField> fields;
		if (options.spreadsheet) {
			fields = spreadsheet_record(text, at);
		} else {
			fields = line_fields(columns, next_line_text(text, at), heading);
		}
		if (options.web)
			rows += before_row(blocks);
		rows += reference_row(columns, fields, second_colour, heading, options) + "\n";
		second_colour = !second_colour;
		heading = false;
	}
	return options.web ? rows + block_closing(blocks) : rows;
}

// What gridcast writes for `input` (raw, as a run reads it) behind the
// table's opening tag and its line end: the rows and the page's end,
// every line feed as CR LF.
inline std::string reference_table_body(const std::vector<ReferenceColumn> &columns, const std::string &input,
					ReferenceOptions options)
{
	std::string closing = options.web ? "</div>\n</body>\n</html>\n" : "</table>\n</BODY></HTML>\n";
	return with_crlf(reference_rows(columns, text_stream_bytes(input), options) + closing);
}

// The table's opening tag and its line end, as a run writes it; on a page
// for today's browsers the opening of the box that holds its blocks.
inline std::string table_opening(ReferenceOptions options)
{
	return options.web ? "<div class=\"grid\">\r\n" : "<table rules=\"all\">\r\n";
}

// What follows the table's opening in a page that a run wrote, or the
// whole of it where there is none.
inline std::string after_table_opening(const std::string &page, ReferenceOptions options)
{
	std::size_t body = page.find(table_opening(options));
	return body == std::string::npos ? page : page.substr(body + table_opening(options).size());
}

#endif

