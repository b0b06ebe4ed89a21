// SPDX-License-Identifier: MIT
// Shift-JIS read as a browser reads a Shift_JIS page, written as UTF-8: a
// walk over the whole text, a character at a time, with nothing of the
// programs' converter but the table of pairs. The model that -u must
// agree with.

#ifndef REFERENCE_UTF8_H
#define REFERENCE_UTF8_H

#include <cstdint>
#include <string>

#include "common/character_model.h"
#include "common/sjis_unicode.h"

inline void append_utf8(std::string &out, std::uint32_t c)
{
	if (c < 0x80) {
		out += static_cast<char>(c);
	} else if (c < 0x800) {
		out += static_cast<char>(0xC0 | c >> 6);
		out += static_cast<char>(0x80 | (c & 0x3F));
	} else {
		out += static_cast<char>(0xE0 | c >> 12);
		out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
		out += static_cast<char>(0x80 | (c & 0x3F));
	}
}

inline std::string reference_utf8(const std::string &sjis)
{
	std::string out;
	for (std::size_t i = 0; i < sjis.size();) {
		unsigned char b = static_cast<unsigned char>(sjis[i++]);
		if (b <= 0x80) {
			append_utf8(out, b);
		} else if (b >= 0xA1 && b <= 0xDF) {
			append_utf8(out, 0xFF61 + (b - 0xA1u));
		} else if (!is_sjis_lead_byte(b)) {
			append_utf8(out, 0xFFFD);
		} else if (i == sjis.size()) {
			append_utf8(out, 0xFFFD);	// a lead byte at the end
		} else {
			unsigned char t = static_cast<unsigned char>(sjis[i]);
			bool in_range = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
			std::uint32_t c = 0;
			if (in_range) {
				unsigned pointer = (b - (b < 0xA0 ? 0x81u : 0xC1u)) * 188 + t - (t < 0x7F ? 0x40u : 0x41u);
				c = SJIS_PAIR_CODE_POINTS[pointer];
			}
			if (c != 0) {
				append_utf8(out, c);
				i++;
			} else {
				append_utf8(out, 0xFFFD);
				if (t >= 0x80)
					i++;	// an ASCII second byte is read again
			}
		}
	}
	return out;
}

// Whether Shift-JIS text is one that CP932 holds, so that its UTF-8 form
// is the same text: every lead byte begins a pair that the table maps.
inline bool holds_as_cp932(const std::string &sjis)
{
	for (std::size_t i = 0; i < sjis.size(); i++) {
		unsigned char b = static_cast<unsigned char>(sjis[i]);
		if (!is_sjis_lead_byte(b))
			continue;
		if (i + 1 == sjis.size())
			return false;
		unsigned char t = static_cast<unsigned char>(sjis[++i]);
		bool in_range = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
		if (!in_range || SJIS_PAIR_CODE_POINTS[(b - (b < 0xA0 ? 0x81u : 0xC1u)) * 188 + t - (t < 0x7F ? 0x40u : 0x41u)] == 0)
			return false;
	}
	return true;
}

#endif
