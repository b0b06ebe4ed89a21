// SPDX-License-Identifier: MIT
// UTF-8 read as a browser reads a UTF-8 page: a walk over the whole text,
// a byte at a time, that holds the code point begun, how many bytes it
// still needs and the range the next one must lie in. A byte out of that
// range ends the sequence begun as one U+FFFD and is read again; a byte
// that begins no sequence is one U+FFFD; a sequence still open at the
// end is one more. With `inside_cr_dropped`, as the text streams read
// it, a carriage return while a sequence is open is dropped and the
// sequence goes on. The model that the validation and the repair must
// agree with.

#ifndef REFERENCE_UTF8_DECODE_H
#define REFERENCE_UTF8_DECODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReferenceUtf8Walk {
	std::uint32_t cp = 0;
	unsigned needed = 0;	// bytes the sequence begun still needs
	unsigned low = 0x80, high = 0xBF;	// the range of the next one
};

// What one byte makes: the code point it ends, or one of these.
constexpr long REFERENCE_UTF8_MORE = -1;	// the sequence goes on
constexpr long REFERENCE_UTF8_ERROR = -2;	// a byte that begins no sequence
constexpr long REFERENCE_UTF8_ERROR_AGAIN = -3;	// the sequence begun is ill-formed; read the byte again

inline long reference_utf8_step(ReferenceUtf8Walk *w, unsigned b)
{
	if (w->needed == 0) {
		if (b < 0x80)
			return b;
		if (b >= 0xC2 && b <= 0xDF) {
			w->needed = 1, w->cp = b & 0x1F;
		} else if (b >= 0xE0 && b <= 0xEF) {
			w->low = b == 0xE0 ? 0xA0 : 0x80, w->high = b == 0xED ? 0x9F : 0xBF;
			w->needed = 2, w->cp = b & 0x0F;
		} else if (b >= 0xF0 && b <= 0xF4) {
			w->low = b == 0xF0 ? 0x90 : 0x80, w->high = b == 0xF4 ? 0x8F : 0xBF;
			w->needed = 3, w->cp = b & 0x07;
		} else {
			return REFERENCE_UTF8_ERROR;
		}
		return REFERENCE_UTF8_MORE;
	}
	if (b < w->low || b > w->high) {
		*w = ReferenceUtf8Walk{};
		return REFERENCE_UTF8_ERROR_AGAIN;
	}
	w->low = 0x80, w->high = 0xBF;
	w->cp = w->cp << 6 | (b & 0x3F);
	return --w->needed == 0 ? static_cast<long>(w->cp) : REFERENCE_UTF8_MORE;
}

inline std::vector<std::uint32_t> reference_decode_utf8(const std::string &bytes, bool inside_cr_dropped)
{
	std::vector<std::uint32_t> out;
	ReferenceUtf8Walk w;
	for (std::size_t i = 0; i < bytes.size(); i++) {
		unsigned b = static_cast<unsigned char>(bytes[i]);
		if (b == '\r' && w.needed != 0 && inside_cr_dropped)
			continue;
		long made = reference_utf8_step(&w, b);
		if (made >= 0)
			out.push_back(static_cast<std::uint32_t>(made));
		else if (made != REFERENCE_UTF8_MORE)
			out.push_back(0xFFFD);
		if (made == REFERENCE_UTF8_ERROR_AGAIN)
			i--;
	}
	if (w.needed != 0)
		out.push_back(0xFFFD);
	return out;
}

// The length of the longest prefix made of whole, valid sequences: up to
// the end of the last code point in front of the first error.
inline std::size_t reference_valid_utf8_prefix(const std::string &bytes)
{
	ReferenceUtf8Walk w;
	std::size_t valid = 0;
	for (std::size_t i = 0; i < bytes.size(); i++) {
		long made = reference_utf8_step(&w, static_cast<unsigned char>(bytes[i]));
		if (made >= 0)
			valid = i + 1;
		else if (made != REFERENCE_UTF8_MORE)
			break;
	}
	return valid;
}

inline std::string reference_encode_utf8(const std::vector<std::uint32_t> &code_points)
{
	std::string out;
	for (std::uint32_t c : code_points) {
		if (c < 0x80) {
			out += static_cast<char>(c);
		} else if (c < 0x800) {
			out += static_cast<char>(0xC0 | c >> 6);
			out += static_cast<char>(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			out += static_cast<char>(0xE0 | c >> 12);
			out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
			out += static_cast<char>(0x80 | (c & 0x3F));
		} else {
			out += static_cast<char>(0xF0 | c >> 18);
			out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
			out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
			out += static_cast<char>(0x80 | (c & 0x3F));
		}
	}
	return out;
}

// The text as the repair makes it: decoded, carriage returns inside
// sequences dropped, and encoded again.
inline std::string reference_repaired_utf8(const std::string &bytes)
{
	return reference_encode_utf8(reference_decode_utf8(bytes, true));
}

#endif
