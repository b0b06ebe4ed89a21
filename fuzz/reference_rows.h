// SPDX-License-Identifier: MIT
// The table's cell and row rules as plain walks over whole lines, one byte
// at a time, with nothing shared with the programs but the lead-byte test:
// the model that the streaming scanner must agree with.

#ifndef FUZZ_REFERENCE_ROWS_H
#define FUZZ_REFERENCE_ROWS_H

#include <string>
#include <vector>

#include "common/sjis.h"

struct ReferenceColumn {
	char kind;		// 'C' or 'N'; ignored columns are left out
	std::size_t width;
};

inline bool lead_at(const std::string &line, std::size_t at)
{
	return is_sjis_lead_byte(static_cast<unsigned char>(line[at]));
}

// A character field from `at` on, cut or padded to the width.
inline std::string reference_character_cell(const std::string &line, std::size_t &at, std::size_t width)
{
	std::string field;
	std::vector<bool> begins_pair;	// for each byte of the field
	bool quoted = false;
	while (at < line.size()) {
		char b = line[at];
		if (lead_at(line, at)) {
			field += b;
			begins_pair.push_back(true);
			if (at + 1 < line.size()) {
				field += line[at + 1];
				begins_pair.push_back(false);
			}
			at += 2;
		} else if (b == ',' && !quoted) {
			at++;
			break;
		} else if (b == '"') {
			quoted = !quoted;
			at++;
		} else {
			field += b;
			begins_pair.push_back(false);
			at++;
		}
	}
	if (field.size() < width)
		return field + std::string(width - field.size(), ' ');
	std::string cell = field.substr(0, width);
	if (begins_pair[width - 1])
		cell[width - 1] = ' ';
	return cell;
}

// A numeric field from `at` on, grouped and right-aligned, or '#'.
inline std::string reference_numeric_cell(const std::string &line, std::size_t &at, std::size_t width)
{
	char sign = ' ';
	std::vector<std::string> units;	// the characters of the text
	std::size_t places = 0;
	bool exponent = false, point = false, started = false;
	while (at < line.size() && line[at] != ',') {
		char b = line[at];
		if (lead_at(line, at)) {
			units.push_back(line.substr(at, 2));
			started = true;
			places += !point;
			at += 2;
			continue;
		}
		if (b == '-' && !started) {
			sign = '-';
		} else {
			units.push_back(std::string(1, b));
			if (b == 'e' || b == 'E')
				exponent = true;
			if (b == '.')
				point = true;
			else if (b != '-')
				started = true, places += !point;
		}
		at++;
	}
	if (at < line.size())
		at++;	// the comma
	std::size_t n = exponent ? 0 : places;
	std::string number(1, sign);
	for (std::size_t k = 1; k <= units.size(); k++) {
		number += units[k - 1];
		if (k + 3 <= n && (n - k) % 3 == 0)
			number += ',';
	}
	if (number.size() > width)
		return std::string(width, '#');
	return std::string(width - number.size(), ' ') + number;
}

// One row, without its line end.
inline std::string reference_row(const std::vector<ReferenceColumn> &columns, const std::string &line,
				 bool second_colour)
{
	std::string row = second_colour ? "<tr bgcolor=\"#FFFFCC\">" : "<tr bgcolor=\"#CCFFFF\">";
	std::size_t at = 0;
	for (const ReferenceColumn &c : columns) {
		if (c.kind == 'C')
			row += "<td nowrap>" + reference_character_cell(line, at, c.width) + "</td>";
		else
			row += "<td nowrap align=\"right\">" + reference_numeric_cell(line, at, c.width) + "</td>";
	}
	return row + "</tr>";
}

#endif
