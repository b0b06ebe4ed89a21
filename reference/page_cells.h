// SPDX-License-Identifier: MIT
// A table page (without -w) as a reader sees it: the cells of each row,
// read by the columns' widths alone, and whether a cell shows a field
// whole. The checks that a parameter file from --measure fits the records
// it measured hold the conversion's own page to these, not to the models.

#ifndef REFERENCE_PAGE_CELLS_H
#define REFERENCE_PAGE_CELLS_H

#include <string>
#include <vector>

#include "reference/table_rows.h"

// The bytes of every cell of every row, row by row, each as wide as its
// column; an empty list where the page is not rows of such cells.
inline std::vector<std::vector<std::string>> page_cells(const std::string &page,
							 const std::vector<ReferenceColumn> &columns)
{
	std::vector<std::vector<std::string>> rows;
	const std::string opening = "<table rules=\"all\">\r\n";
	std::size_t at = page.find(opening);
	if (at == std::string::npos)
		return {};
	at += opening.size();
	while (page.compare(at, 3, "<tr") == 0) {
		std::vector<std::string> cells;
		at = page.find('>', at) + 1;	// the row's opening
		for (const ReferenceColumn &c : columns) {
			std::size_t tag = page.find('>', at);
			if (tag == std::string::npos || page.size() < tag + 1 + c.width + 5)
				return {};
			cells.push_back(page.substr(tag + 1, c.width));
			at = tag + 1 + c.width;
			if (page.compare(at, 5, "</td>") != 0 && page.compare(at, 5, "</th>") != 0)
				return {};
			at += 5;
		}
		if (page.compare(at, 7, "</tr>\r\n") != 0)
			return {};
		at += 7;
		rows.push_back(cells);
	}
	return page.compare(at, 8, "</table>") == 0 ? rows : std::vector<std::vector<std::string>>{};
}

// Whether a character cell shows the field from its start: the field,
// then blanks; a field longer than the widest cell, its first bytes up to
// the cut, whose last byte may be a blank in place of a lead byte.
inline bool text_shown_whole(const std::string &field, const std::string &cell)
{
	if (field.size() > cell.size())
		return cell.compare(0, cell.size() - 1, field, 0, cell.size() - 1) == 0;
	return cell.compare(0, field.size(), field) == 0 &&
	       cell.find_first_not_of(' ', field.size()) == std::string::npos;
}

inline bool is_digit(char b)
{
	return b >= '0' && b <= '9';
}

// Whether commas that the cell added stand only inside runs of digits,
// each with exactly three digits behind it up to the next added comma or
// the run's end, and one to three in front of the run's first.
inline bool grouped_in_thousands(const std::string &cell, const std::vector<bool> &added)
{
	std::size_t run = 0;	// digits since the run's start or its last added comma
	bool comma = false;	// the run has an added comma
	for (std::size_t k = 0; k <= cell.size(); k++) {
		if (k < cell.size() && added[k]) {
			if (run == 0 || run > 3 || (comma && run != 3))
				return false;
			comma = true;
			run = 0;
		} else if (k < cell.size() && is_digit(cell[k])) {
			run++;
		} else {
			if (comma && run != 3)
				return false;
			comma = false;
			run = 0;
		}
	}
	return true;
}

// Whether a numeric cell shows the field whole: blanks, then the field's
// characters in order up to the cell's last byte, with commas added only
// where they group a run of digits in thousands; never the '#' fill.
inline bool figure_shown_whole(const std::string &field, const std::string &cell)
{
	std::vector<bool> added(cell.size(), false);
	std::size_t i = field.size(), j = cell.size();
	while (i > 0 && j > 0) {
		if (cell[j - 1] == field[i - 1]) {
			i--, j--;
		} else if (cell[j - 1] == ',') {
			added[--j] = true;
		} else {
			return false;
		}
	}
	return i == 0 && cell.find_first_not_of(' ') >= j && grouped_in_thousands(cell, added);
}

#endif
