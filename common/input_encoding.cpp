// SPDX-License-Identifier: MIT

#include "common/input_encoding.h"

#include <cstring>
#include <initializer_list>

#include "common/utf8_input.h"

namespace {

// Whether the name is `word`, in either case and with - and _ alike.
bool names(const char *name, const char *word)
{
	// `word` must be in lower case with hyphens, since only `name` is folded: "UTF_8" matches
	// "utf-8".
	for (; *name != '\0' && *word != '\0'; name++, word++) {
		char c = *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name;
		if (c == '_')
			c = '-';
		if (c != *word)
			return false;
	}
	// Equal only if both ended together, so "utf-80" fails here with '0' against the final null.
	return *name == *word;
}

const unsigned char BYTE_ORDER_MARK[3] = {0xEF, 0xBB, 0xBF};

bool begins_with_byte_order_mark(TextReader *in)
{
	return read_ahead(in, sizeof BYTE_ORDER_MARK) == sizeof BYTE_ORDER_MARK &&
	       std::memcmp(pending_bytes(in), BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0;
}

bool tells_utf8(TextReader *in)
{
	if (begins_with_byte_order_mark(in))
		return true;
	const std::size_t n = read_ahead(in, LOOK_AHEAD);
	// The last argument tells whether the window was filled, in which case its end may cut a
	// character in two.
	return looks_like_utf8(pending_bytes(in), n, n == LOOK_AHEAD);
}

Utf8Check utf8_check_of(CpuForm form)
{
#ifdef SJISCAST_HAVE_AVX2
	if (form == AVX2_FORM)
		return valid_utf8_prefix_avx2;
#endif
	(void)form;
	// SSE2_FORM comes here too: only AVX2 has a check of its own.
	return valid_utf8_prefix_portable;
}

} // namespace

bool read_encoding_name(const char *name, InputFrom *from)
{
	for (const char *utf8 : {"utf-8", "utf8"}) {
		if (names(name, utf8)) {
			*from = FROM_UTF8;
			return true;
		}
	}
	for (const char *sjis : {"shift-jis", "sjis", "cp932", "windows-31j"}) {
		if (names(name, sjis)) {
			*from = FROM_SHIFT_JIS;
			return true;
		}
	}
	// An unknown name leaves *from as it was.
	return false;
}

bool input_is_utf8(TextReader *in, InputFrom from, bool look, CpuForm form)
{
	// A named encoding decides alone; the input is examined only if none was said and `look`
	// allows it.
	const bool utf8 = from == FROM_UTF8 || (from == FROM_UNSAID && look && tells_utf8(in));
	if (!utf8)
		return false;
	// The mark goes before decoding is set up; having none is no failure, so the result is
	// ignored.
	drop_byte_order_mark(in);
	read_as_utf8(in, utf8_check_of(form));
	return true;
}

bool drop_byte_order_mark(TextReader *in)
{
	if (!begins_with_byte_order_mark(in))
		return false;
	drop_pending(in, sizeof BYTE_ORDER_MARK);
	return true;
}
