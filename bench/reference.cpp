// SPDX-License-Identifier: MIT
// The whole-line models of reference/ as a filter, so that the benchmark
// can check what its timed runs wrote. It reads the whole input, as the
// programs never do, and shares nothing with them but the lead-byte test.
//
//   reference gridcast [-q] [-t] [-w] [-u] PARM-FILE < in > out
//   reference gridcast [-q] [-t] [-u] --measure < in > out
//   reference pagecast [-H|-Z|-w] [-u] < in > out
//
// With -w it writes what follows the opening of the table's box, or the <pre>,
// and its line end: the page's head is the cases' to check byte for byte.
// With -u it writes that in UTF-8: what the programs write with -u, and
// what they write of the input's UTF-8 form. For --measure only the
// latter, since gridcast writes the parameter file in its input's
// encoding and -u leaves it so.
// The parameter file is read simply: a type letter and a width a line, as
// the benchmark writes them.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "reference/measure.h"
#include "reference/table_rows.h"
#include "reference/text_page.h"
#include "reference/utf8.h"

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

bool has_option(const std::vector<std::string> &options, const char *option)
{
	for (const std::string &o : options)
		if (o == option)
			return true;
	return false;
}

std::string gridcast_page(const std::vector<std::string> &options, const char *parameters, const std::string &input)
{
	ReferenceOptions chosen = {has_option(options, "-q"), has_option(options, "-t"), has_option(options, "-w")};
	std::string body = reference_table_body(read_columns(parameters, chosen.spreadsheet), input, chosen);
	return chosen.web ? body : with_crlf("<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n") + body;
}

} // namespace

int main(int argc, char *argv[])
{
	std::string program = argc > 1 ? argv[1] : "";
	std::vector<std::string> all(argv + (argc > 2 ? 2 : argc), argv + argc);	// every option, of either program
	bool measure = program == "gridcast" && has_option(all, "--measure");
	bool usable = (program == "gridcast" && argc >= 3) || (program == "pagecast" && argc <= 4);
	if (!usable) {
		std::fputs("usage: reference gridcast [-q] [-t] [-w] [-u] PARM-FILE | reference gridcast [-q] [-t] [-u] --measure |\n"
			   "       reference pagecast [-H|-Z|-w] [-u]\n",
			   stderr);
		return 2;
	}
	std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
	std::string out;
	if (measure) {
		ReferenceOptions chosen = {has_option(all, "-q"), has_option(all, "-t"), false};
		out = with_crlf(reference_measure(text_stream_bytes(input), chosen));
	} else if (program == "gridcast") {
		out = gridcast_page(all, argv[argc - 1], input);
	} else {
		std::string mode = has_option(all, "-H") ? "-H" : has_option(all, "-Z") ? "-Z" : has_option(all, "-w") ? "-w" : "";
		out = reference_text_page(mode, input);
	}
	if (has_option(all, "-u"))
		out = reference_utf8(out);
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
