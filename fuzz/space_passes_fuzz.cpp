// SPDX-License-Identifier: MIT
// The two space passes on an arbitrary line: both agree with the plain
// character walk, keep the length and every byte that is not a converted
// space; after pass one no full-width space is left, after pass two no
// pair of ASCII spaces, and pass one undoes pass two. Cut into two pieces
// at any point, with the byte a pass leaves carried over, a line converts
// as it does whole.

#include "common/sjis.h"
#include "fuzz_support.h"
#include "pagecast/space_conversion.h"
#include "reference_passes.h"

namespace {

std::string run_pass(std::size_t (*pass)(const unsigned char *, std::size_t, unsigned char *, bool),
		     const std::string &src)
{
	std::vector<unsigned char> dst(src.size() + 1);
	std::size_t n = pass(bytes(src), src.size(), dst.data(), true);
	FUZZ_CHECK(n == src.size());
	return std::string(reinterpret_cast<const char *>(dst.data()), n);
}

// Calls `visit(position, is_double_byte)` for each character of s.
template <typename Visit> void each_character(const std::string &s, Visit visit)
{
	for (std::size_t i = 0; i < s.size();) {
		bool pair = is_sjis_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
		visit(i, pair);
		i += pair ? 2 : 1;
	}
}

bool is_full_width_space(const std::string &s, std::size_t i)
{
	return s[i] == '\x81' && s[i + 1] == '\x40';
}

using Pass = std::size_t (*)(const unsigned char *, std::size_t, unsigned char *, bool);

// The line converted in two pieces split at `cut`, as the driver does it:
// what the pass leaves of the first piece goes in front of the second.
std::string in_two_pieces(Pass pass, const std::string &line, std::size_t cut)
{
	std::vector<unsigned char> dst(line.size() + 1);
	std::size_t done = pass(bytes(line), cut, dst.data(), false);
	FUZZ_CHECK(done == cut || done + 1 == cut);
	std::string rest = line.substr(done);
	std::size_t more = pass(bytes(rest), rest.size(), dst.data() + done, true);
	return std::string(reinterpret_cast<const char *>(dst.data()), done + more);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::string line(reinterpret_cast<const char *>(data), size);
	std::string half = run_pass(to_half_width_spaces, line);
	std::string full = run_pass(to_full_width_spaces, half);
	FUZZ_CHECK(half == reference_half_width(line));
	FUZZ_CHECK(full == reference_full_width(half));
	if (!line.empty()) {
		std::size_t cut = data[0] % line.size();
		FUZZ_CHECK(in_two_pieces(to_half_width_spaces, line, cut) == half);
		FUZZ_CHECK(in_two_pieces(to_full_width_spaces, half, cut) == full);
	}

	each_character(line, [&](std::size_t i, bool pair) {
		if (pair && is_full_width_space(line, i))
			FUZZ_CHECK(half.compare(i, 2, "  ") == 0);
		else
			FUZZ_CHECK(half.compare(i, pair ? 2 : 1, line, i, pair ? 2 : 1) == 0);
	});
	each_character(half, [&](std::size_t i, bool pair) {
		FUZZ_CHECK(!(pair && is_full_width_space(half, i)));
	});
	bool after_space = false;
	each_character(full, [&](std::size_t i, bool pair) {
		bool space = !pair && full[i] == ' ';
		FUZZ_CHECK(!(space && after_space));
		after_space = space;
	});
	for (std::size_t i = 0; i < half.size(); i++) {
		if (full[i] != half[i])
			FUZZ_CHECK(half[i] == ' ');
	}
	FUZZ_CHECK(run_pass(to_half_width_spaces, full) == half);
	return 0;
}
