// SPDX-License-Identifier: MIT
// --measure as a plain walk over whole records: the parameter file that
// fits them, with nothing shared with the program but the lead-byte test
// and the cell rules of the table's model.

#ifndef REFERENCE_MEASURE_H
#define REFERENCE_MEASURE_H

#include <string>
#include <vector>

#include "reference/table_rows.h"

// A field of a line as --measure splits it without -q, as a character
// column does: its characters, and whether it held a double quote.
struct MeasuredField {
	ReferenceField field;
	bool quoted = false;
};

// Every field of a line in the default dialect, an empty line's one
// among them.
inline std::vector<MeasuredField> split_as_text(const std::string &line)
{
	std::vector<MeasuredField> fields(1);
	bool quoted = false;
	for (std::size_t at = 0; at < line.size();) {
		MeasuredField &f = fields.back();
		if (lead_at(line, at)) {
			f.field.units.push_back(line.substr(at, 2));
			at += 2;
		} else if (line[at] == ',' && !quoted) {
			fields.emplace_back();
			at++;
		} else if (line[at] == '"') {
			quoted = !quoted;
			f.quoted = true;
			at++;
		} else {
			f.field.units.push_back(line.substr(at++, 1));
		}
	}
	return fields;
}

// Whether a field is a figure as -q shows it: a digit, and besides digits
// only points, commas, blanks, the signs and marks that sheets put around
// amounts, where a minus in front of the first other character stands
// first (the cell's sign takes every such minus).
inline bool is_sheet_figure(const ReferenceField &f)
{
	static const std::string marks[] = {".", ",", " ", "-", "+", "(", ")", "\\", "$", "%",
					    "\x81\xA3", "\x81\xA2", "\x81\x8F", "\x89\x7E"};
	bool digit = false, front = true;	// front: only minus signs and points so far
	for (std::size_t k = 0; k < f.units.size(); k++) {
		const std::string &u = f.units[k];
		if (u == "-" && front && k > 0)
			return false;
		front &= u == "-" || u == ".";
		if (u.size() == 1 && u[0] >= '0' && u[0] <= '9') {
			digit = true;
			continue;
		}
		bool mark = false;
		for (const std::string &m : marks)
			mark |= u == m;
		if (!mark)
			return false;
	}
	return digit;
}

// Whether a field is a figure as the default dialect shows it, grouping
// by places: a sign or none, then digits with at most one point, and no
// '+' that would get a comma right behind it.
inline bool is_plain_figure(const ReferenceField &f)
{
	std::string text;
	for (const std::string &u : f.units)
		text += u.size() == 1 ? u : "x";
	bool plus = !text.empty() && text[0] == '+';
	std::string rest = !text.empty() && (text[0] == '-' || plus) ? text.substr(1) : text;
	std::size_t point = rest.find('.');
	std::string integer = rest.substr(0, point);
	std::string fraction = point == std::string::npos ? "" : rest.substr(point + 1);
	auto digits_only = [](const std::string &t) { return t.find_first_not_of("0123456789") == std::string::npos; };
	if (!digits_only(integer) || !digits_only(fraction) || integer.size() + fraction.size() == 0)
		return false;
	return !(plus && integer.size() >= 3 && integer.size() % 3 == 0);
}

// The bytes a character cell needs to hold the field whole: its bytes,
// and one more behind a lead byte that ends it alone, which a cut would
// make a blank.
inline std::size_t text_width(const ReferenceField &f)
{
	std::size_t n = 0;
	for (const std::string &u : f.units)
		n += u.size();
	bool lone_lead = !f.units.empty() && f.units.back().size() == 1 && lead_at(f.units.back(), 0);
	return n + lone_lead;
}

// The parameter file for the text (CRs dropped, cut at Ctrl-Z), one
// record a column, each line feed as it stands. A column is numeric where
// every non-empty field below the heading is a figure of the dialect whose
// number text fits the widest cell.
inline std::string reference_measure(const std::string &text, ReferenceOptions options)
{
	constexpr std::size_t MOST_COLUMNS = 128, NAME_BYTES = 240, WIDEST = 32767;
	struct Column {
		std::size_t text = 0, number = 0, heading = 0;
		bool figures = true, any = false;
		std::string name;
	};
	std::vector<Column> columns;
	bool heading = options.heading;
	for (std::size_t at = 0; at < text.size(); heading = false) {
		std::vector<MeasuredField> fields;
		if (options.spreadsheet) {
			for (ReferenceField &f : spreadsheet_record(text, at))
				fields.push_back({f, false});
		} else {
			fields = split_as_text(next_line_text(text, at));
		}
		for (std::size_t c = 0; c < fields.size() && c < MOST_COLUMNS; c++) {
			if (c == columns.size())
				columns.emplace_back();
			Column &column = columns[c];
			const ReferenceField &f = fields[c].field;
			if (heading) {
				// The name: the heading's first whole characters, as
				// many as NAME_BYTES hold, and no lead byte alone.
				column.heading = std::max(column.heading, text_width(f));
				std::string last;
				for (const std::string &u : f.units) {
					if (column.name.size() + u.size() > NAME_BYTES)
						break;
					column.name += last = u;
				}
				if (last.size() == 1 && lead_at(last, 0))
					column.name.pop_back();
				continue;
			}
			column.text = std::max(column.text, text_width(f));
			if (fields[c].quoted)
				column.figures = false;
			if (f.units.empty() || !column.figures)
				continue;
			std::size_t number = number_text(f, options.spreadsheet).size();
			column.figures = (options.spreadsheet ? is_sheet_figure(f) : is_plain_figure(f)) && number <= WIDEST;
			column.any = true;
			column.number = std::max(column.number, number);
		}
	}
	std::string file;
	for (std::size_t c = 0; c < columns.size(); c++) {
		const Column &column = columns[c];
		bool numeric = column.figures && column.any;
		std::size_t width = std::max(numeric ? column.number : column.text, column.heading);
		width = std::min(std::max(width, std::size_t{1}), WIDEST);
		file += std::string(numeric ? "N" : "C") + std::to_string(width) + " " +
			(column.name.empty() ? "column " + std::to_string(c + 1) : column.name) + "\n";
	}
	return file;
}

#endif
