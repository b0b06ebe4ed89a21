#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The pages for today's browsers (-w), as headless Chromium shows them.

    check_browser.py BIN_DIR

gridcast -w -t on a table of ASCII, kana and kanji cells with < and & in
them: every cell's text, as the browser decoded it, is the cell the
program made, and every cell renders exactly as many half-width columns
wide as its column's width in bytes: its rendered width divided by the
width is one unit, the same for every cell. pagecast -w: every line's
text is the file's line, its spaces as they stand, and every line renders
as many units wide as it has bytes, so a line of n half-width characters
and one of n/2 full-width characters match. Each page is made
in Shift-JIS and, with -u, in UTF-8, and both must hold to the same. Last,
a page of every byte pair and every single byte of Shift-JIS shows the
same text in Shift-JIS as in UTF-8, line by line: -u decodes as the
browser does.

Needs Debian's chromium and chromium-driver, python3-selenium and a
Japanese fixed-width font (fonts-ipafont-gothic); where any is missing it
says so in one line and exits with 77, the suite's mark for a skip.
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if CHROMIUM is None or DRIVER is None:
    skip("chromium and chromium-driver are not installed")
fonts = subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True).stdout \
    if shutil.which("fc-list") else ""
if "IPAGothic" not in fonts and "Noto Sans Mono CJK JP" not in fonts:
    skip("no Japanese fixed-width font is installed (fonts-ipafont-gothic)")

BIN = sys.argv[1]

# The table: (type letter and width, fields of each record).
COLUMNS = [("C", 10), ("C", 8), ("N", 9), ("C", 6)]
RECORDS = [
    ["名前&<社>", "かな", "金額", "kana"],
    ["会社<A>", "ｶﾀｶﾅ&", "123456", "a&b<c"],
    ["R&D 部", "ひらがな", "-12.5", "<>&"],
    ["x<y", "漢字&lt", "0", "全角"],
    ["", "&", "98765", "ｱｲｳｴｵｶ"],
]
LINES = ["abcdefghijkl", "あいうえおか", "<&> ab & cd ", "ｶﾀｶﾅ と 漢字 <x>", "    four spaces", "　全角の空白",
         "a  b   c 　 d　　 "]


def cell_text(kind, width, field, heading):
    """The cell as the rules make it, for fields that fit their cells."""
    data = field.encode("cp932")
    assert len(data) <= width, field
    if kind == "C" or heading:
        return field + " " * (width - len(data))
    sign = "-" if field.startswith("-") else " "
    digits = field.lstrip("-")
    whole, _, fraction = digits.partition(".")
    grouped = "{:,}".format(int(whole)) + ("." + fraction if fraction else "")
    number = sign + grouped
    return " " * (width - len(number.encode("cp932"))) + number


def run(args, stdin):
    done = subprocess.run(args, input=stdin, capture_output=True)
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def same_units(widths, what):
    """Whether every (rendered width, bytes) pair gives the same width a byte."""
    units = [w / n for w, n in widths if n > 0]
    low, high = min(units), max(units)
    if high - low > 0.02 * low:
        sys.exit("%s: widths a byte from %.3f to %.3f px: %s" % (what, low, high, widths))
    return low


def every_pair():
    """Lines of Shift-JIS: each lead byte before every second byte, then
    every single byte and pairs whose second byte is out of range."""
    lines = []
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        lines.append(b"".join(bytes([lead, trail]) for trail in range(0x40, 0xFD)))
    lines.append(bytes(range(0x20, 0x7F)) + bytes(range(0x80, 0x100)) + b"x")
    lines.append(b"\x81\x20\x81\x3f\x85\x40\x85\xfc\xfc\xfd\xfd\x41\xa0\x81")
    return b"\r\n".join(lines) + b"\r\n"


def page_lines(driver, path):
    driver.get("file://" + path)
    return driver.execute_script("return document.querySelector('pre').textContent.split('\\n');")


def main():
    work = tempfile.mkdtemp()
    try:
        with open(os.path.join(work, "t.prm"), "w") as f:
            f.write("".join("%s%d\n" % c for c in COLUMNS))
        # Character fields quoted, as a spreadsheet writes them; numbers not.
        csv = "\r\n".join(",".join('"%s"' % field if kind == "C" or r == RECORDS[0] else field
                                   for (kind, _), field in zip(COLUMNS, r)) for r in RECORDS)
        csv = csv.encode("cp932") + b"\r\n"
        text = "\r\n".join(LINES).encode("cp932") + b"\r\n"
        pairs = every_pair()
        for utf8 in ([], ["-u"]):
            table = run([os.path.join(BIN, "gridcast"), "-q", "-t", "-w"] + utf8 + [os.path.join(work, "t.prm")], csv)
            page = run([os.path.join(BIN, "pagecast"), "-w"] + utf8, text)
            every = run([os.path.join(BIN, "pagecast"), "-w"] + utf8, pairs)
            suffix = "-u" if utf8 else ""
            for name, data in (("table", table), ("page", page), ("pairs", every)):
                with open(os.path.join(work, name + suffix + ".html"), "wb") as f:
                    f.write(data)

        driver = browser(os.path.join(work, "profile"))
        try:
            shift_jis = page_lines(driver, os.path.join(work, "pairs.html"))
            utf8 = page_lines(driver, os.path.join(work, "pairs-u.html"))
            if len(shift_jis) != len(utf8):
                sys.exit("the page of every pair has %d lines in Shift-JIS, %d in UTF-8" % (len(shift_jis), len(utf8)))
            for n, (a, b) in enumerate(zip(shift_jis, utf8)):
                if a != b:
                    at = next(k for k in range(min(len(a), len(b))) if a[k] != b[k]) if a[:len(b)] != b[:len(a)] \
                        else min(len(a), len(b))
                    sys.exit("line %d of every pair: %r in Shift-JIS, %r in UTF-8" % (n + 1, a[at:at + 4], b[at:at + 4]))
            for suffix in ("", "-u"):
                unit = check_table_and_page(driver, work, suffix)
        finally:
            driver.quit()
        print("every pair as the browser decodes it; cells and lines render at %.2f px a byte" % unit)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_table_and_page(driver, work, suffix):
    """The table's cells and the page's lines as the rules make them, each at one width a byte."""
    driver.get("file://" + os.path.join(work, "table" + suffix + ".html"))
    cells = driver.execute_script("""
        return Array.from(document.querySelectorAll('tr')).map(tr =>
            Array.from(tr.children).map(cell => {
                const range = document.createRange();
                range.selectNodeContents(cell);
                return [cell.textContent, range.getBoundingClientRect().width];
            }));""")
    if len(cells) != len(RECORDS):
        sys.exit("the table has %d rows, not %d" % (len(cells), len(RECORDS)))
    widths = []
    for r, (record, row) in enumerate(zip(RECORDS, cells)):
        for (kind, width), field, (shown, rendered) in zip(COLUMNS, record, row):
            expected = cell_text(kind, width, field, r == 0)
            if shown != expected:
                sys.exit("row %d: the browser shows %r where the cell is %r" % (r + 1, shown, expected))
            widths.append((rendered, width))
    unit = same_units(widths, "table cells")

    driver.get("file://" + os.path.join(work, "page" + suffix + ".html"))
    lines = driver.execute_script("""
        const pre = document.querySelector('pre');
        const text = pre.firstChild;
        const out = [];
        let start = 0;
        for (const line of text.data.split('\\n')) {
            const range = document.createRange();
            range.setStart(text, start);
            range.setEnd(text, start + line.length);
            out.push([line, range.getBoundingClientRect().width]);
            start += line.length + 1;
        }
        return out;""")
    shown = [line for line, _ in lines if line]
    if shown != LINES:
        sys.exit("the page shows %r where the file's lines are %r" % (shown, LINES))
    same_units([(w, len(line.encode("cp932"))) for line, w in lines if line] + [(unit, 1)], "page lines")
    return unit


main()
