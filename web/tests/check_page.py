#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The browser page, sjiscast.html, in headless Chromium from file://,
against the native programs.

    check_page.py PAGE NATIVE_BIN_DIR EXAMPLES_DIR [--screenshot PNG]

- each example, chosen with the file chooser and dropped on the drop
  zone, and with other options: the result and the parameter file, read
  back from the downloads, are byte for byte what the native programs
  write with the command line that the page shows;
- the parameter file edited (a column hidden, one cut shorter, one line
  left as --measure wrote it) and converted again: the native result for
  the edited file, which the page saves as Shift-JIS;
- a 20 MB CSV converts while a timer of the page keeps running, with
  progress shown on the way, to the native result; its preview waits for
  a click;
- refusals: a bad parameter file shows the program's message and status,
  a zip file the page's word; a UTF-8 CSV converts as it is;
- the same page from a web server on this machine (127.0.0.1) converts
  the export as from file://;
- no request leaves the page (the browser's performance log holds only
  file:, blob: and data: addresses, and its console no refusal by the
  page's Content-Security-Policy).

With --screenshot, it writes a picture of the page with the example
export converted: README's, when given web/page.png. Needs Debian's
chromium, chromium-driver and python3-selenium, else skips (77), and so
where the page was not built (no emscripten).
"""

import base64
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


PAGE, NATIVE, EXAMPLES = sys.argv[1], sys.argv[2], sys.argv[3]
SCREENSHOT = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
if not os.path.isfile(PAGE):
    skip("%s was not built (emscripten is not installed)" % PAGE)
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("python3-selenium is not installed")
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if CHROMIUM is None or DRIVER is None:
    skip("chromium and chromium-driver are not installed")

FAILURES = []
LOOPBACK = "http://127.0.0.1:"


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        FAILURES.append(what)
    return ok


def native(program, args, stdin, cwd):
    done = subprocess.run([os.path.join(NATIVE, program)] + args, input=stdin, capture_output=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def browser(profile, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1000,1400", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


class Page:
    """The page in the browser, and the steps a person takes on it."""

    def __init__(self, driver, downloads):
        self.driver = driver
        self.downloads = downloads

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self):
        self.driver.get("file://" + os.path.abspath(PAGE))

    def set_options(self, program="auto", checked=None, spaces=""):
        """The program's radio button, the check boxes by id, and pagecast's
        -H/-Z, without the page converting on the way."""
        self.js("""
            const [program, checked, spaces] = arguments;
            document.querySelector('input[name="program"][value="' + program + '"]').checked = true;
            for (const [id, on] of Object.entries(checked)) document.getElementById(id).checked = on;
            document.querySelector('input[name="spaces"][value="' + spaces + '"]').checked = true;
        """, program, checked or {}, spaces)

    def start(self):
        self.js("document.body.dataset.state = 'waiting';")

    def choose(self, path):
        self.start()
        chooser = self.driver.find_element("id", "file")
        self.js("arguments[0].value = '';", chooser)
        chooser.send_keys(path)

    def drop(self, path):
        self.start()
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        self.js("""
            const [data, name] = arguments;
            const text = atob(data);
            const bytes = new Uint8Array(text.length);
            for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
            const files = new DataTransfer();
            files.items.add(new File([bytes], name));
            const zone = document.getElementById('drop');
            zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: files, bubbles: true, cancelable: true}));
            zone.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
        """, data, os.path.basename(path))

    def click(self, element_id):
        self.start()
        self.driver.find_element("id", element_id).click()

    def finished(self, timeout=120):
        end = time.time() + timeout
        while time.time() < end:
            state = self.js("return document.body.dataset.state;")
            if state in ("done", "failed", "refused"):
                return state
            time.sleep(0.05)
        return "timed out"

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent;", element_id)

    def download(self, link_id, timeout=60):
        """Clicks a download link; returns the file's name and bytes."""
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.driver.find_element("id", link_id).click()
        end = time.time() + timeout
        while time.time() < end:
            names = [n for n in os.listdir(self.downloads) if not n.endswith(".crdownload")]
            if names and not any(n.endswith(".crdownload") for n in os.listdir(self.downloads)):
                time.sleep(0.1)
                with open(os.path.join(self.downloads, names[0]), "rb") as f:
                    return names[0], f.read()
            time.sleep(0.05)
        return None, b""


def digest(data):
    return "%d bytes, sha256 %s" % (len(data), hashlib.sha256(data).hexdigest()[:16])


def args_of(command):
    """The arguments from the command line that the page shows."""
    words = command.split(" < ")[0].split()
    return words[0], words[1:]


def with_title(program, args, path, spaces=""):
    """The arguments as the page passes them: a page for today's browsers
    (-w, not -H or -Z) is titled with the file's name, less its extension."""
    if "-w" not in args or spaces:
        return args
    title = "--title=" + os.path.splitext(os.path.basename(path))[0]
    return args[:-1] + [title, args[-1]] if program == "gridcast" else args + [title]


def check_conversion(page, work, path, how, program, args, spaces="", expect_status=0, where=""):
    """One file through the page, its result against the native run."""
    name = os.path.basename(path)
    base = os.path.splitext(name)[0]
    args = with_title(program, args, path, spaces)
    getattr(page, how)(path)
    state = page.finished()
    shown_program, shown_args = args_of(page.text("command"))
    what = "%s %s, %s%s" % (name, " ".join(args), "dropped" if how == "drop" else "chosen", where)
    check(state == ("done" if expect_status == 0 else "failed"), what + ": the page says " + state)
    check((shown_program, shown_args) == (program, args), what + ": the page ran %s %s" % (shown_program, shown_args))
    with open(path, "rb") as f:
        data = f.read()
    cwd = os.path.join(work, "native")
    os.makedirs(cwd, exist_ok=True)
    if program == "gridcast":
        measure_args = [a for a in args if a in ("-q", "-t")] + ["--measure"]
        _, parameters, _ = native("gridcast", measure_args, data, cwd)
        saved_name, saved = page.download("parameter-download")
        check(saved_name == base + ".prm" and saved == parameters,
              what + ": the parameter file saved as %s is what --measure writes" % saved_name)
        with open(os.path.join(cwd, args[-1]), "wb") as f:
            f.write(parameters)
    status, out, err = native(program, args, data, cwd)
    check(page.text("messages") == err.decode("cp932"), what + ": the messages are the program's")
    check(("終了状態 status %d" % status) in page.text("state"), what + ": status %d shown" % status)
    result_name, result = page.download("result-download")
    suffix = ".html" if program == "gridcast" or not spaces else spaces + ".txt"
    check(result_name == base + suffix, what + ": the result is saved as " + str(result_name))
    check(result == out, what + ": the result is the native one (%s, page %s)" % (digest(out), digest(result)))
    return out


def edited_parameters(measured):
    """The measured file with its second column hidden and its last one cut
    to 4 bytes, the rest as it came; in the text area's Unicode and in
    Shift-JIS."""
    lines = measured.decode("cp932").split("\r\n")[:-1]
    words = lines[1].split(" ", 1)
    lines[1] = "X" + words[0][1:] + (" " + words[1] if len(words) > 1 else "")
    words = lines[-1].split(" ", 1)
    lines[-1] = words[0][0] + "4" + (" " + words[1] if len(words) > 1 else "") + " 短く"
    text = "\n".join(lines) + "\n"
    return text, "".join(line + "\r\n" for line in lines).encode("cp932")


def set_parameter_text(page, text):
    page.js("document.getElementById('parameter-text').value = arguments[0];", text)


def check_edited(page, work, path):
    name = os.path.basename(path)
    page.set_options("auto", {"grid-q": True, "grid-t": True, "grid-w": True, "grid-u": True})
    page.choose(path)
    page.finished()
    with open(path, "rb") as f:
        data = f.read()
    cwd = os.path.join(work, "native")
    _, measured, _ = native("gridcast", ["-q", "-t", "--measure"], data, cwd)
    text, expected = edited_parameters(measured)
    set_parameter_text(page, text)
    page.click("convert")
    check(page.finished() == "done", name + ", parameter file edited: converted again")
    _, saved = page.download("parameter-download")
    check(saved == expected, name + ", parameter file edited: saved in Shift-JIS as edited")
    with open(os.path.join(cwd, "edited.prm"), "wb") as f:
        f.write(expected)
    _, out, _ = native("gridcast", with_title("gridcast", ["-q", "-t", "-w", "-u", "edited.prm"], path), data, cwd)
    _, result = page.download("result-download")
    check(result == out, name + ", parameter file edited: the native result for the edited file (%s, page %s)"
          % (digest(out), digest(result)))
    check(b"X" + measured.split(b"\r\n")[1][1:] in saved, name + ": the hidden column is in the file saved")

    # A bad record: the program's message and status.
    set_parameter_text(page, "C5\nC0 nothing\n")
    page.click("convert")
    state = page.finished()
    _, _, err = native("gridcast", ["-q", "-t", "-w", "-u", "bad.prm"], data, write(cwd, "bad.prm", b"C5\r\nC0 nothing\r\n"))
    check(state == "failed" and page.text("messages") == err.decode("cp932") and "status 1" in page.text("state")
          and page.js("return document.getElementById('result').hidden;"),
          name + ", bad parameter file: the program's message %r and status 1, no result" % err.decode("cp932"))


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    return folder


def big_csv(path, size):
    """An export of `size` bytes: a heading, then rows of codes, names,
    quoted figures and notes, some over two lines."""
    rng = random.Random(7)
    names = ["りんご", "みかん", "ぶどう（巨峰）", "メロン", 'Cafe ""Nord""', "<特価> & 送料込", "ﾊﾝｶｸ ｶﾅ"]
    notes = ["青森産", '"愛媛,和歌山"', '"箱入り\nのし付き"', "", "返品", "㈱テスト①"]
    rows = []
    for i in range(400):
        amount = rng.randint(-99999, 9999999)
        rows.append('%s-%03d,%s,"%s",%d,"%s",%s' % (rng.choice("ABC"), i, rng.choice(names),
                                                   "{:,}".format(rng.randint(1, 9999)), rng.randint(1, 9999),
                                                   "{:,}".format(amount), rng.choice(notes)))
    block = ("\r\n".join(rows) + "\r\n").encode("cp932")
    with open(path, "wb") as f:
        f.write("品番,品名,数量,単価,金額,備考\r\n".encode("cp932"))
        written = 0
        while written < size:
            f.write(block)
            written += len(block)


def check_large(page, work):
    """20 MB: the page keeps answering while it converts, and shows how far
    it has read."""
    path = os.path.join(work, "large.csv")
    big_csv(path, 20 << 20)
    size = os.path.getsize(path)
    page.set_options("auto", {"grid-q": True, "grid-t": True, "grid-w": True, "grid-u": True})
    page.js("window.checkTicks = 0; window.checkTimer = setInterval(() => window.checkTicks++, 20);")
    page.choose(path)
    seen = set()
    ticks = []
    started = time.time()
    while page.js("return document.body.dataset.state;") not in ("done", "failed") and time.time() - started < 300:
        seen.add(page.js("return document.getElementById('progress').value;"))
        ticks.append(page.js("return window.checkTicks;"))
        time.sleep(0.02)
    elapsed = time.time() - started
    page.js("clearInterval(window.checkTimer);")
    partial = sorted(v for v in seen if 0 < v < size)
    check(len(partial) >= 2, "20 MB: progress shown on the way (%d values between 0 and %d)" % (len(partial), size))
    # At 20 ms a tick, a page that kept answering ticked for most of the run.
    check(ticks and ticks[-1] - ticks[0] >= 0.5 * elapsed / 0.02,
          "20 MB: the page's timer ran during the conversion (%d ticks in %.1f s)" % (ticks[-1] - ticks[0], elapsed))
    run = json.loads(page.js("return JSON.stringify(document.getElementById('run').dataset);"))
    print("20 MB in the page: --measure %s ms, conversion %s ms" % (run.get("measureMs"), run.get("convertMs")))
    with open(path, "rb") as f:
        data = f.read()
    cwd = os.path.join(work, "native")
    _, parameters, _ = native("gridcast", ["-q", "-t", "--measure"], data, cwd)
    write(cwd, "large.prm", parameters)
    _, out, _ = native("gridcast", with_title("gridcast", ["-q", "-t", "-w", "-u", "large.prm"], path), data, cwd)
    check(not page.js("return document.getElementById('show-preview').hidden;") and
          page.js("return document.getElementById('preview').hidden;"),
          "20 MB: the preview waits for a click")
    _, result = page.download("result-download")
    check(result == out, "20 MB: the native result (%s, page %s)" % (digest(out), digest(result)))
    page.driver.find_element("id", "show-preview").click()
    check(page.js("return !document.getElementById('preview').hidden && "
                  "document.getElementById('preview').src.startsWith('blob:');"),
          "20 MB: the preview shows on a click")


def check_refusals(page, work, examples):
    zipped = os.path.join(work, "examples.zip")
    shutil.make_archive(zipped[:-4], "zip", examples)
    page.set_options("auto")
    page.drop(zipped)
    check(page.finished() == "refused" and "(.csv)" in page.text("messages"),
          "a zip file: the page says what it takes, and runs nothing")
    # A UTF-8 CSV, as Excel's "CSV UTF-8" saves it, is read as it is.
    utf8 = os.path.join(work, "utf8.csv")
    with open(os.path.join(examples, "export.csv"), "rb") as f:
        write(work, "utf8.csv", b"\xef\xbb\xbf" + f.read().decode("cp932").encode("utf-8"))
    page.set_options("auto")
    check_conversion(page, work, utf8, "choose", "gridcast", ["-q", "-t", "-w", "-u", "utf8.prm"])


def check_from_server(page, work, export):
    """The page as a web server hands it out, here on the loopback."""
    import functools
    import http.server
    import threading

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=os.path.dirname(os.path.abspath(PAGE)))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        page.driver.get("http://127.0.0.1:%d/%s" % (server.server_port, os.path.basename(PAGE)))
        page.set_options("auto", {"grid-q": True, "grid-t": True, "grid-w": True, "grid-u": True})
        check_conversion(page, work, export, "choose", "gridcast", ["-q", "-t", "-w", "-u", "export.prm"],
                         where=" from a web server")
    finally:
        server.shutdown()
        server.server_close()


def check_no_requests(driver):
    """Every request of the page or its preview is of a file:, blob: or
    data: address, but for the page itself from the loopback server; and
    none of any document goes out on the network (the browser's own pages,
    chrome://, load their parts as they will)."""
    leaving = []
    pages = 0
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            document = message["params"].get("documentURL", "")
            ours = document.startswith(("file:", "blob:", "data:", "about:", LOOPBACK))
            pages += url.startswith("file:") and url.endswith(".html")
            page_itself = url.startswith(LOOPBACK) and url.endswith("/" + os.path.basename(PAGE))
            if page_itself:
                continue
            if url.startswith(("http:", "https:", "ws:", "wss:", "ftp:")) or \
                    (ours and not url.startswith(("file:", "blob:", "data:"))):
                leaving.append(url)
    refused = [e["message"] for e in driver.get_log("browser") if "Content Security Policy" in e["message"]]
    check(pages > 0, "the browser's log holds the page's own requests (%d)" % pages)
    check(not leaving, "no request leaves the page: %s" % (leaving[:5] or "none"))
    check(not refused, "nothing that the page's policy refused: %s" % ([r[:200] for r in refused[:3]] or "none"))


def main():
    work = tempfile.mkdtemp()
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    driver = browser(os.path.join(work, "profile"), downloads)
    try:
        page = Page(driver, downloads)
        page.open()
        export = os.path.join(EXAMPLES, "export.csv")
        sales = os.path.join(EXAMPLES, "sales.csv")
        notice = os.path.join(EXAMPLES, "notice.txt")
        grid = {"grid-q": True, "grid-t": True, "grid-w": True, "grid-u": True}
        for how in ("choose", "drop"):
            page.set_options("auto", grid)
            check_conversion(page, work, export, how, "gridcast", ["-q", "-t", "-w", "-u", "export.prm"])
            check_conversion(page, work, sales, how, "gridcast", ["-q", "-t", "-w", "-u", "sales.prm"])
            page.set_options("auto", {"page-w": True, "page-u": True})
            check_conversion(page, work, notice, how, "pagecast", ["-w", "-u"])
        # Other options: as the examples' own pages are made, and the rest.
        page.set_options("auto", {"grid-q": False, "grid-t": False, "grid-w": False, "grid-u": False})
        check_conversion(page, work, sales, "choose", "gridcast", ["sales.prm"])
        page.set_options("auto", {"grid-q": True, "grid-t": True, "grid-w": True, "grid-u": False})
        check_conversion(page, work, export, "drop", "gridcast", ["-q", "-t", "-w", "export.prm"])
        for spaces in ("-H", "-Z"):
            page.set_options("auto", {"page-w": False, "page-u": True}, spaces)
            check_conversion(page, work, notice, "choose", "pagecast", ["-u", spaces], spaces)
        page.set_options("auto", {"page-w": False, "page-u": False})
        check_conversion(page, work, notice, "drop", "pagecast", [])
        page.set_options("pagecast", {"page-w": True, "page-u": True})
        check_conversion(page, work, export, "choose", "pagecast", ["-w", "-u"])

        check_edited(page, work, export)
        check_refusals(page, work, EXAMPLES)
        check_large(page, work)
        check_from_server(page, work, export)

        if SCREENSHOT:
            page.open()
            page.set_options("auto", grid)
            page.choose(export)
            page.finished()
            time.sleep(0.5)
            height = page.js("return document.documentElement.scrollHeight;")
            driver.set_window_size(1000, min(height + 120, 1600))
            time.sleep(0.3)
            driver.save_screenshot(SCREENSHOT)
            print("wrote " + SCREENSHOT)
        check_no_requests(driver)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks of the page hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
