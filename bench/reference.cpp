// SPDX-License-Identifier: MIT
// The whole-line models of reference/ as a filter, so that the benchmark
// can check what its timed runs wrote. It reads the whole input, as the
// programs never do, and shares nothing with them but the lead-byte test.
//
//   reference gridcast [-q] [-t] [-w] PARM-FILE < in > out
//   reference pagecast [-H|-Z|-w] < in > out
//
// With -w it writes what follows the table's opening tag, or the <pre>,
// and its line end: the page's head is the cases' to check byte for byte.
// The parameter file is read simply: a type letter and a width a line, as
// the benchmark writes them.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "reference/table_rows.h"
#include "reference/text_page.h"

namespace {

// With -q (`hidden`) a column of any other letter is hidden: it takes its
// field and shows nothing.
std::vector<ReferenceColumn> read_columns(const char *path, bool hidden)
{
	std::ifstream file(path, std::ios::binary);
	std::vector<ReferenceColumn> columns;
	for (std::string line; std::getline(file, line);) {
		char kind = static_cast<char>(line.empty() ? 0 : line[0] & ~0x20);
		std::size_t width = std::stoul(line.substr(1));
		if (kind == 'C' || kind == 'N')
			columns.push_back({kind, width});
		else if (hidden)
			columns.push_back({'X', width});
	}
	return columns;
}

std::string gridcast_page(const std::vector<std::string> &options, const char *parameters, const std::string &input)
{
	ReferenceOptions chosen = {false, false, false};
	for (const std::string &o : options) {
		chosen.spreadsheet |= o == "-q";
		chosen.heading |= o == "-t";
		chosen.web |= o == "-w";
	}
	std::string body = reference_table_body(read_columns(parameters, chosen.spreadsheet), input, chosen);
	return chosen.web ? body : with_crlf("<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n") + body;
}

} // namespace

int main(int argc, char *argv[])
{
	std::string program = argc > 1 ? argv[1] : "";
	std::vector<std::string> options(argv + (argc > 2 ? 2 : argc), argv + (argc > 2 ? argc - 1 : argc));
	bool usable = (program == "gridcast" && argc >= 3) || (program == "pagecast" && argc <= 3);
	if (!usable) {
		std::fputs("usage: reference gridcast [-q] [-t] [-w] PARM-FILE | reference pagecast [-H|-Z|-w]\n", stderr);
		return 2;
	}
	std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
	std::string out = program == "gridcast" ? gridcast_page(options, argv[argc - 1], input)
						: reference_text_page(argc == 3 ? argv[2] : "", input);
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
