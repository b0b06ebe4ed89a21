// SPDX-License-Identifier: MIT
// The exact passes: one for each mode, for the lines that the line loop
// leaves. Each copies ordinary bytes straight from the input block to the
// output block a step at a time and looks only at the bytes that may need
// something: on the page, with -Z and with -H spaces, the 40 of a
// full-width space, line ends and NUL; on the page for today's browsers
// line ends, NUL, <, > and &. Characters are walked in the model's terms,
// so the second byte of a double-byte character is never taken for a
// space; in Shift-JIS every character keeps its byte positions, and in
// UTF-8 a full-width space is the ideographic space U+3000 of three bytes,
// two space units.
//
// A pass takes bytes of a reader's block from a character's start at p,
// in a line and with no lead byte held, and returns where the scan goes
// on: behind the line's end, at the block's end, or where the
// byte-by-byte resumption takes over.

#ifndef PAGECAST_EXACT_PASSES_H
#define PAGECAST_EXACT_PASSES_H

#include "common/character_model.h"
#include "pagecast/page_scan_state.h"

// -H: every full-width space becomes two ASCII spaces.
template <CharacterModel model>
const unsigned char *to_half_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end);

// The page and -Z: each run of spaces, where a full-width space is two
// units and an ASCII space one, becomes as many full-width spaces as it has
// pairs of units, then one ASCII space when their number is odd. A unit of
// a run may be waiting when the pass begins.
template <CharacterModel model>
const unsigned char *to_full_width_spaces(PageScan *scan, const unsigned char *p, const unsigned char *end);

// The page for today's browsers: every byte as it stands, but <, > and &
// as entities.
template <CharacterModel model>
const unsigned char *to_escaped_text(PageScan *scan, const unsigned char *p, const unsigned char *end);

#endif
