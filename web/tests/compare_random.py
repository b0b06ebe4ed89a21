#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs compiled to WebAssembly, under node, against the native
build: random tables and texts, with every option, give the same standard
output, standard error and status, byte for byte.

    compare_random.py NATIVE_BIN_DIR NODE_BIN_DIR [SEED]

Tables: records of character and numeric fields, quoted or not, with
commas, doubled quotes and line feeds inside quotes, signs and points,
kanji, half-width katakana, lone lead bytes, CR, NUL, Ctrl-Z, < > &, CR LF
and LF line ends, and now and then a UTF-8 byte-order mark in front; each
with a random parameter file (C, N and hidden columns, now and then a bad
record), through every set of -q -t -w -u and through --measure. Texts:
lines of the same bytes with runs of ASCII and full-width spaces, through
every set of -w -u and -H or -Z. Some inputs are longer than several read
blocks, so that lines and characters meet the blocks' edges. Skips (77)
where the node build is missing.
"""

import concurrent.futures
import itertools
import os
import random
import subprocess
import sys
import tempfile

SKIP = 77

KANJI = "東京大阪品名金額備考数量単価漢字表計算" .encode("cp932")
PIECES = [b"a", b"Z", b"0", b"9", b"12", b"345", b"-", b".", b"+", b",", b'"', b'""', b" ", b"  ", b"\t",
          b"<", b">", b"&", b"\r", b"\x00", b"\x1a", b"\x81\x40", b"\x81", b"\x9f", b"\xe0", b"\xfc",
          b"\xb1\xb2\xb3", b"\xa0", b"\x80", b"\xfd", b"x\\y", b"~"]


def kanji(rng):
    i = rng.randrange(len(KANJI) // 2) * 2
    return KANJI[i:i + 2]


def field(rng):
    kind = rng.random()
    if kind < 0.3:
        return str(rng.randint(-99999999, 999999999)).encode() + (b".%d" % rng.randint(0, 99) if rng.random() < 0.3 else b"")
    parts = []
    for _ in range(rng.randint(0, 8)):
        parts.append(kanji(rng) if rng.random() < 0.3 else rng.choice(PIECES))
    data = b"".join(parts)
    if rng.random() < 0.3:
        inner = data.replace(b'"', b'""')
        if rng.random() < 0.2:
            inner += b"\n" + kanji(rng)
        return b'"' + inner + b'"'
    return data


def table(rng, records):
    end = b"\r\n" if rng.random() < 0.5 else b"\n"
    lines = []
    columns = rng.randint(1, 7)
    for _ in range(records):
        count = columns if rng.random() < 0.8 else rng.randint(0, columns + 2)
        lines.append(b",".join(field(rng) for _ in range(count)))
    data = end.join(lines) + (end if rng.random() < 0.8 else b"")
    if rng.random() < 0.05:
        data = b"\xef\xbb\xbf" + data
    return data


def parameter_file(rng):
    lines = []
    for _ in range(rng.randint(1, 8)):
        letter = rng.choice("CCCNNNcnX")
        width = rng.randint(1, 40) if rng.random() < 0.97 else rng.choice([0, 32768, 99999])
        lines.append(b"%s%d%s" % (letter.encode(), width, rng.choice([b"", b" name", b"\t" + kanji(rng)])))
    return b"\r\n".join(lines) + b"\r\n"


def text(rng, lines):
    out = []
    for _ in range(lines):
        parts = []
        for _ in range(rng.randint(0, 12)):
            r = rng.random()
            if r < 0.25:
                parts.append(b" " * rng.randint(1, 5))
            elif r < 0.4:
                parts.append(b"\x81\x40" * rng.randint(1, 3))
            elif r < 0.6:
                parts.append(kanji(rng))
            else:
                parts.append(rng.choice(PIECES))
        out.append(b"".join(parts))
    end = b"\r\n" if rng.random() < 0.5 else b"\n"
    return end.join(out) + (end if rng.random() < 0.8 else b"")


def run(program_dir, program, args, stdin, cwd):
    done = subprocess.run([os.path.join(program_dir, program)] + args, input=stdin, capture_output=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def compare(native, node, program, args, stdin, cwd):
    want = run(native, program, args, stdin, cwd)
    got = run(node, program, args, stdin, cwd)
    if want == got:
        return None
    what = [name for name, a, b in zip(("status", "stdout", "stderr"), want, got) if a != b]
    return "%s %s: %s differ (input %d bytes)" % (program, " ".join(args), ", ".join(what), len(stdin))


def main():
    native, node = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261221
    if not os.access(os.path.join(node, "gridcast"), os.X_OK):
        print("skipped: the WebAssembly build is not here (emscripten is not installed)")
        return SKIP
    rng = random.Random(seed)
    work = tempfile.mkdtemp()
    jobs = []
    flag_sets = [list(s) for n in range(5) for s in itertools.combinations(["-q", "-t", "-w", "-u"], n)]
    for index in range(24):
        records = rng.choice([1, 5, 40]) if index % 6 else rng.choice([4000, 12000])
        data = table(rng, records)
        folder = os.path.join(work, "t%d" % index)
        os.mkdir(folder)
        with open(os.path.join(folder, "p.prm"), "wb") as f:
            f.write(parameter_file(rng))
        for flags in flag_sets:
            jobs.append(("gridcast", flags + ["p.prm"], data, folder))
        for flags in ([], ["-q"], ["-t"], ["-q", "-t"]):
            jobs.append(("gridcast", flags + ["--measure"], data, folder))
    for index in range(16):
        data = text(rng, rng.choice([1, 10, 200]) if index % 4 else 20000)
        for flags in itertools.product([[], ["-w"]], [[], ["-u"]], [[], ["-H"], ["-Z"], ["-H", "-Z"]]):
            jobs.append(("pagecast", sum(flags, []), data, work))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failures = [f for f in pool.map(lambda job: compare(native, node, *job), jobs) if f]
    for failure in failures[:20]:
        print(failure)
    print("%d runs compared (seed %d): %d differ" % (len(jobs), seed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
