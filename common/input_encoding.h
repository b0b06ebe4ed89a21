// SPDX-License-Identifier: MIT
// Which encoding the input is in: Shift-JIS, as the programs have always
// read it, or UTF-8, which --from=utf-8 says outright, or which the
// input's first bytes tell where any option of the programs' own is given.

#ifndef COMMON_INPUT_ENCODING_H
#define COMMON_INPUT_ENCODING_H

#include "common/cpu_form.h"
#include "common/text_stream.h"

// What --from=NAME said.
enum InputFrom : unsigned char { FROM_UNSAID, FROM_SHIFT_JIS, FROM_UTF8 };

// Reads the name of --from=NAME: utf-8 or utf8, or shift_jis, sjis, cp932
// or windows-31j, in either case and with - and _ alike. False for any
// other name.
bool read_encoding_name(const char *name, InputFrom *from);

// Whether the input is UTF-8; where it is, the reader takes it so, with
// the check of the run's form. Said outright with --from; else where
// `look` (an option of the programs' own was given) the input's first
// LOOK_AHEAD bytes tell, read ahead before anything is written: a
// byte-order mark, or valid UTF-8 with at least one whole sequence of
// three or four bytes, as every kana and kanji is; else it is Shift-JIS,
// as always. The byte-order mark of UTF-8 input is dropped.
bool input_is_utf8(TextReader *in, InputFrom from, bool look, CpuForm form);

// Drops a byte-order mark at the reader's start (a parameter file that
// Notepad wrote); false where there is none.
bool drop_byte_order_mark(TextReader *in);

#endif
