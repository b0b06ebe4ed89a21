#include "pagecast/space_conversion.h"

#include "common/sjis.h"

std::size_t to_half_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends)
{
	std::size_t i = 0;
	while (i < n) {
		unsigned char b = src[i];
		if (!is_sjis_lead_byte(b)) {
			dst[i++] = b;
		} else if (i + 1 == n) {
			if (line_ends)
				dst[i++] = b;
			break;
		} else if (b == FULL_WIDTH_SPACE_LEAD && src[i + 1] == FULL_WIDTH_SPACE_TRAIL) {
			dst[i] = ' ';
			dst[i + 1] = ' ';
			i += 2;
		} else {
			dst[i] = b;
			dst[i + 1] = src[i + 1];
			i += 2;
		}
	}
	return i;
}

std::size_t to_full_width_spaces(const unsigned char *src, std::size_t n, unsigned char *dst,
				 bool line_ends)
{
	std::size_t i = 0;
	while (i < n) {
		unsigned char b = src[i];
		if (i + 1 == n) {
			// The last byte: a lead byte or a space could pair with
			// the next piece's first byte.
			if (line_ends || (b != ' ' && !is_sjis_lead_byte(b)))
				dst[i++] = b;
			break;
		}
		if (is_sjis_lead_byte(b)) {
			dst[i] = b;
			dst[i + 1] = src[i + 1];
			i += 2;
		} else if (b == ' ' && src[i + 1] == ' ') {
			dst[i] = FULL_WIDTH_SPACE_LEAD;
			dst[i + 1] = FULL_WIDTH_SPACE_TRAIL;
			i += 2;
		} else {
			dst[i++] = b;
		}
	}
	return i;
}
