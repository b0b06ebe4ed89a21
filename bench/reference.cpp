// SPDX-License-Identifier: MIT
// The fuzz targets' whole-line models as a filter, so that the benchmark
// can check what its timed runs wrote. It reads the whole input, as the
// programs never do, and shares nothing with them but the lead-byte test.
//
//   reference gridcast PARM-FILE < in > out
//   reference pagecast [-H|-Z] < in > out
//
// The parameter file is read simply: a type letter and a width a line, as
// the benchmark writes them.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_passes.h"
#include "fuzz/reference_rows.h"

namespace {

std::vector<ReferenceColumn> read_columns(const char *path)
{
	std::ifstream file(path, std::ios::binary);
	std::vector<ReferenceColumn> columns;
	for (std::string line; std::getline(file, line);) {
		char kind = static_cast<char>(line.empty() ? 0 : line[0] & ~0x20);
		std::size_t width = std::stoul(line.substr(1));
		if (kind == 'C' || kind == 'N')
			columns.push_back({kind, width});
	}
	return columns;
}

std::string gridcast_page(const char *parameters, const std::string &input)
{
	std::vector<ReferenceColumn> columns = read_columns(parameters);
	return "<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n" +
	       reference_rows(columns, text_stream_bytes(input), {false, false, false}) + "</table>\n</BODY></HTML>\n";
}

std::string pagecast_page(const std::string &option, const std::string &input)
{
	bool half = option == "-H", page = option.empty();
	std::string out = page ? "<HTML><HEAD></HEAD><BODY>\n<nobr>\n" : "";
	for (const std::string &line : text_stream_lines(input)) {
		std::string converted = reference_half_width(line);
		if (!half)
			converted = reference_full_width(converted);
		out += (page ? "<br>" : "") + converted + "\n";
	}
	return out + (page ? "<br></nobr>\n</BODY></HTML>\n" : "");
}

} // namespace

int main(int argc, char *argv[])
{
	std::string program = argc > 1 ? argv[1] : "";
	if (!(program == "gridcast" && argc == 3) && !(program == "pagecast" && argc <= 3)) {
		std::fputs("usage: reference gridcast PARM-FILE | reference pagecast [-H|-Z]\n", stderr);
		return 2;
	}
	std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
	std::string page = program == "gridcast" ? gridcast_page(argv[2], input)
						 : pagecast_page(argc == 3 ? argv[2] : "", input);
	std::string out = with_crlf(page);
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
