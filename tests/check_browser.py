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

The heading (-t): its cells are bold, a numeric column's is right-aligned
text, its stripe is its own, and after the window scrolls 5 000 pixels down
a large table, its row's top is still at the window's top. --title: a title
of ASCII and markup, of Japanese, and with a character that CP932 lacks
(U+20BB7) is the page's title, in Shift-JIS and in UTF-8, for both
programs. Print to PDF (A4) of a 13-column export: every column's heading on
every sheet, every row whole, the font no smaller than 6 pt; of a 40-column
table too wide for that: a sheet on its side, the print-only line, every
heading on every sheet and every row. A 133 000-row page (-q -t -w -u) is
on the screen within 5 s of loading it, or within twice the time that the
same page takes with its table hidden, timed in the same run; scrolled to
its end and back it shows rows at their widths, and window.find finds a
cell of its last row.

Needs Debian's chromium and chromium-driver, python3-selenium, a Japanese
fixed-width font (fonts-ipafont-gothic) and poppler-utils' pdftotext; where
any is missing it says so in one line and exits with 77, the suite's mark
for a skip.
"""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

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
if shutil.which("pdftotext") is None:
    skip("pdftotext is not installed (poppler-utils)")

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
    if heading and kind == "N":
        return " " * (width - len(data)) + field  # over its figures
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
                check_heading(driver, os.path.join(work, "table" + suffix + ".html"))
            check_titles(driver, work)
            check_print(driver, work)
            timing = check_large_table(driver, work, unit)
        finally:
            driver.quit()
        print("every pair as the browser decodes it; cells and lines render at %.2f px a byte" % unit)
        print("titles, headings and print as made; %s" % timing)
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



def write(work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def check_heading(driver, path):
    """The heading's cells bold, a numeric column's right-aligned, and its stripe its own."""
    driver.get("file://" + path)
    heading = driver.execute_script("""
        const style = e => getComputedStyle(e);
        const ths = Array.from(document.querySelectorAll('thead th'));
        return {weights: ths.map(th => parseInt(style(th).fontWeight)),
                aligns: ths.map(th => style(th).textAlign),
                stripe: style(document.querySelector('thead tr')).backgroundColor,
                rows: Array.from(document.querySelectorAll('tbody tr')).map(tr => style(tr).backgroundColor)};""")
    if min(heading["weights"]) < 600:
        sys.exit("%s: the heading's cells are not bold: %s" % (path, heading["weights"]))
    aligns = [a == "right" for a in heading["aligns"]]
    if aligns != [kind == "N" for kind, _ in COLUMNS]:
        sys.exit("%s: the heading's cells are aligned %s" % (path, heading["aligns"]))
    if heading["stripe"] in heading["rows"] or len(set(heading["rows"])) != 2:
        sys.exit("%s: the heading's stripe %s, the rows' %s" % (path, heading["stripe"], set(heading["rows"])))


# Titles of ASCII with markup, of Japanese, and with U+20BB7, which CP932 lacks.
TITLES = ["Sales <2024> & more", "売上一覧（２０２４年）", "\U00020BB7野家の売上 ～ ①"]


def check_titles(driver, work):
    """--title's text is the page's title, in both encodings, for both programs."""
    prm = os.path.join(work, "t.prm")
    for n, title in enumerate(TITLES):
        for utf8 in ([], ["-u"]):
            for program, args, stdin in (("gridcast", ["-w", prm], b"a,1\r\n"), ("pagecast", ["-w"], b"a\r\n")):
                data = run([os.path.join(BIN, program), "--title=" + title] + utf8 + args, stdin)
                path = write(work, "title%d%s-%s.html" % (n, "".join(utf8), program), data)
                driver.get("file://" + path)
                if driver.title != title:
                    sys.exit("%s %s: the title shows %r, not %r" % (program, " ".join(utf8), driver.title, title))


# A spreadsheet's export of 13 columns: type, width and heading.
EXPORT_COLUMNS = [("C", 7, "品番"), ("C", 20, "品名"), ("N", 7, "数量"), ("N", 9, "単価"), ("N", 11, "金額"),
                  ("C", 24, "備考"), ("C", 10, "日付"), ("C", 16, "取引先"), ("N", 6, "入数"), ("N", 10, "原価"),
                  ("C", 12, "倉庫"), ("C", 20, "担当"), ("N", 12, "粗利")]
NAMES = ["りんご", "みかん（愛媛）", "メロン", "ぶどう（巨峰）", "もも 白桃", "<箱> & 袋", "ﾊﾞﾅﾅ"]
NOTES = ["青森産", "愛媛,和歌山", "", "箱入り \"贈答\"", "A&B <特>", "冷蔵"]
PLACES = ["東京第1", "大阪", "名古屋南", "福岡"]
PEOPLE = ["山田 太郎", "佐藤", "鈴木 花子", "高橋"]


def export_record(r):
    """Row r of the export, as a spreadsheet writes it (-q)."""
    quantity = r % 3000
    price = (r * 37) % 10000
    margin = (r * 7919) % 2000000 - 500000
    fields = ["A%06d" % r, NAMES[r % len(NAMES)], str(quantity), str(price),
              "{:,}".format(quantity * price), NOTES[r % len(NOTES)],
              "2024/%02d/%02d" % (1 + r % 12, 1 + r % 28), "取引先%04d" % (r % 10000), str(r % 100),
              str(price // 2), PLACES[r % len(PLACES)], PEOPLE[r % len(PEOPLE)], str(margin)]
    return ",".join('"%s"' % f.replace('"', '""') if any(c in f for c in ',"') else f for f in fields)


def export_csv(rows):
    lines = [",".join(name for _, _, name in EXPORT_COLUMNS)] + [export_record(r) for r in range(1, rows + 1)]
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def columns_file(work, name, columns):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write("".join("%s%d\n" % (kind, width) for kind, width, _ in columns))
    return path


def printed(driver, path):
    """The page printed to PDF on A4, as the page's style sets it up, and its sheets' words."""
    driver.get("file://" + path)
    pdf = driver.execute_cdp_cmd("Page.printToPDF", {"paperWidth": 210 / 25.4, "paperHeight": 297 / 25.4,
                                                     "preferCSSPageSize": True, "printBackground": True})
    pdf_path = path[:-len(".html")] + ".pdf"
    with open(pdf_path, "wb") as f:
        f.write(base64.b64decode(pdf["data"]))
    bbox = subprocess.run(["pdftotext", "-bbox", pdf_path, "-"], capture_output=True, text=True, check=True).stdout
    sheets = []
    for page in re.findall(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', bbox, re.S):
        words = [(float(x0), float(x1), html_text(w)) for x0, x1, w in
                 re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</word>', page[2])]
        sheets.append((float(page[0]), float(page[1]), words))
    return sheets


def html_text(word):
    return word.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")


def every_heading_on_every_sheet(sheets, headings, what):
    for n, (_, _, words) in enumerate(sheets):
        shown = {w for _, _, w in words}
        missing = [h for h in headings if h not in shown]
        if missing:
            sys.exit("%s: sheet %d of %d lacks the headings %s" % (what, n + 1, len(sheets), missing))


def every_row_printed(sheets, ids, what):
    shown = {w for _, _, sheet in sheets for _, _, w in sheet}
    missing = [i for i in ids if i not in shown]
    if missing:
        sys.exit("%s: %d rows are not printed, %s among them" % (what, len(missing), missing[:3]))


def check_print(driver, work):
    """The 13-column export fits an A4 sheet's width; a 40-column table prints too, told as too wide."""
    prm = columns_file(work, "export.prm", EXPORT_COLUMNS)
    page = write(work, "export.html", run([os.path.join(BIN, "gridcast"), "-q", "-t", "-w", "-u", prm],
                                          export_csv(300)))
    sheets = printed(driver, page)
    headings = [name for _, _, name in EXPORT_COLUMNS]
    if len(sheets) < 3:
        sys.exit("the export prints on %d sheets, not several" % len(sheets))
    every_heading_on_every_sheet(sheets, headings, "the export")
    every_row_printed(sheets, ["A%06d" % r for r in range(1, 301)], "the export")
    last = str((300 * 7919) % 2000000 - 500000)
    for width, _, words in sheets:
        right = max(x1 for _, x1, _ in words)
        if right > width - 10 * 72 / 25.4 + 1:
            sys.exit("the export's cells reach %.1f pt on a sheet %.1f pt wide: cut" % (right, width))
    # The font: a heading of two full-width characters is two ems wide.
    font = min(x1 - x0 for _, _, words in sheets for x0, x1, w in words if w == "品名") / 2
    if font < 6 * 0.98:
        sys.exit("the export prints at %.2f pt, under the 6 pt least" % font)
    if not any(w == "{:,}".format(int(last)) or w == "-" + "{:,}".format(-int(last)) for _, _, w in sheets[-1][2]):
        sys.exit("the export's last row lacks its last cell")

    wide = [("C", 8, "列%02d" % (c + 1)) for c in range(40)]
    rows = [",".join(name for _, _, name in wide)] + \
        [",".join("r%03dc%02d" % (r, c + 1) for c in range(40)) for r in range(1, 121)]
    page = write(work, "wide.html", run([os.path.join(BIN, "gridcast"), "-t", "-w", "-u", columns_file(work, "wide.prm", wide)],
                                        ("\r\n".join(rows) + "\r\n").encode("cp932")))
    sheets = printed(driver, page)
    if any(width < height for width, height, _ in sheets):
        sys.exit("the 40-column table is not printed on sheets on their side")
    if "wider" not in {w for _, _, w in sheets[0][2]}:
        sys.exit("the 40-column table's first sheet lacks the print-only line")
    every_heading_on_every_sheet(sheets, [name for _, _, name in wide], "the 40-column table")
    every_row_printed(sheets, ["r%03dc%02d" % (r, c) for r in range(1, 121) for c in (1, 40)], "the 40-column table")
    driver.get("file://" + page)
    if driver.execute_script("return getComputedStyle(document.querySelector('.print-note')).display") != "none":
        sys.exit("the print-only line shows on the screen")


LARGE_ROWS = 133000


def first_screenshot(driver, path):
    """Seconds from asking for the page to its first screenshot done."""
    start = time.monotonic()
    driver.get("file://" + path)
    driver.get_screenshot_as_png()
    return time.monotonic() - start


def check_large_table(driver, work, unit):
    """A page of LARGE_ROWS rows is on the screen at once, scrolls, keeps its heading in view and finds its last row."""
    prm = columns_file(work, "export.prm", EXPORT_COLUMNS)
    data = run([os.path.join(BIN, "gridcast"), "-q", "-t", "-w", "-u", prm], export_csv(LARGE_ROWS))
    page = write(work, "large.html", data)
    hidden = write(work, "large-hidden.html", data.replace(b"</style>", b".grid { display: none; }\n</style>", 1))
    driver.set_page_load_timeout(600)
    driver.set_script_timeout(300)
    parse = first_screenshot(driver, hidden)
    shown = first_screenshot(driver, page)
    if shown > max(5.0, 2 * parse):
        sys.exit("the %d-row page took %.1f s to its first screenshot, its hidden table %.1f s" %
                 (LARGE_ROWS, shown, parse))
    top = driver.execute_script("""
        window.scrollTo(0, 5000);
        return [window.scrollY, document.querySelector('thead tr').getBoundingClientRect().top];""")
    if top[0] < 5000 or abs(top[1]) > 1:
        sys.exit("scrolled to %d px, the heading's top is at %.1f px, not the window's top" % (top[0], top[1]))
    widths = [(kind, width) for kind, width, _ in EXPORT_COLUMNS]
    for where in ("document.body.scrollHeight", "0"):
        # Scrolled there twice, each time behind two frames, since the
        # blocks that come into view are laid out only then.
        cells = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const frames = then => requestAnimationFrame(() => requestAnimationFrame(then));
            const rows_at_foot = () => {
                const cell = document.elementFromPoint(20, window.innerHeight - 30);
                const rows = [];
                for (let tr = cell && cell.closest('tbody tr'); tr && rows.length < 3; tr = tr.previousElementSibling)
                    rows.push(Array.from(tr.children).map(cell => {
                        const range = document.createRange();
                        range.selectNodeContents(cell);
                        return range.getBoundingClientRect().width;
                    }));
                return rows;
            };
            window.scrollTo(0, %s);
            frames(() => { window.scrollTo(0, %s); frames(() => done(rows_at_foot())); });""" % (where, where))
        if not cells:
            sys.exit("scrolled to %s, the large page shows no row" % where)
        for row in cells:
            same_units([(w, width) for w, (_, width) in zip(row, widths)] + [(unit, 1)], "rows scrolled to " + where)
    last_id = "A%06d" % LARGE_ROWS
    # Searched from the top, through every block out of view.
    found = driver.execute_script("""
        window.scrollTo(0, 0);
        window.getSelection().removeAllRanges();
        if (!window.find(arguments[0], true, false, false))
            return false;
        const row = window.getSelection().anchorNode.parentElement.closest('tr');
        return row === Array.from(document.querySelectorAll('tbody')).pop().lastElementChild;""", last_id)
    if not found:
        sys.exit("window.find does not find %s in the large page's last row" % last_id)
    return "the %d-row page on the screen in %.1f s (%.1f s with its table hidden)" % (LARGE_ROWS, shown, parse)


main()
