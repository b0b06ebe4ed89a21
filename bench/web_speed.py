#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The browser page against the native program on one large export,
side by side: gridcast -q -t --measure, then gridcast -q -t -w -u with the
parameter file it wrote (and the file's name as the title, as the page
runs it).

    web_speed.py PAGE NATIVE_BIN_DIR CSV [RUNS]

The native times are wall-clock times of whole processes, reading the CSV
from the page cache and writing to a file in memory where there is one. The
page's are its own, from the request to the worker to the answer back
(the module instantiated, the bytes read, converted and handed over), as
it shows them; the file is chosen once a round with the file chooser in
headless Chromium from file://. Medians of RUNS rounds (default 5); the
page's first round, while the browser still compiles the module's hot
code, is shown apart and left out of its medians. Every round's result
must be the native one, byte for byte, else the script says FAILED and
exits with 1; it exits with 2 where the page takes more than LIMIT (3)
times the native time.
"""

import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

LIMIT = 3.0


def native_round(native, csv, out_dir):
    prm = os.path.join(out_dir, "export.prm")
    html = os.path.join(out_dir, "native.html")
    with open(csv, "rb") as stdin, open(prm, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run([os.path.join(native, "gridcast"), "-q", "-t", "--measure"], stdin=stdin, stdout=stdout,
                       check=True)
        measure = time.perf_counter() - start
    with open(csv, "rb") as stdin, open(html, "wb") as stdout:
        start = time.perf_counter()
        title = "--title=" + os.path.splitext(os.path.basename(csv))[0]	# as the page titles its -w pages
        subprocess.run([os.path.join(native, "gridcast"), "-q", "-t", "-w", "-u", title, prm], stdin=stdin,
                       stdout=stdout, check=True)
        convert = time.perf_counter() - start
    return measure * 1000, convert * 1000, html


def browser(profile, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def page_round(driver, csv, downloads):
    driver.execute_script("""
        for (const id of ['grid-q', 'grid-t', 'grid-w', 'grid-u']) document.getElementById(id).checked = true;
        document.body.dataset.state = 'waiting';
        document.getElementById('file').value = '';""")
    driver.find_element("id", "file").send_keys(csv)
    end = time.time() + 300
    while driver.execute_script("return document.body.dataset.state;") not in ("done", "failed"):
        if time.time() > end:
            raise SystemExit("the page did not finish")
        time.sleep(0.02)
    times = json.loads(driver.execute_script("return JSON.stringify(document.getElementById('run').dataset);"))
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    driver.find_element("id", "result-download").click()
    while True:
        names = os.listdir(downloads)
        if names and not any(n.endswith(".crdownload") for n in names):
            time.sleep(0.1)
            path = os.path.join(downloads, names[0])
            break
        time.sleep(0.05)
    return float(times["measureMs"]), float(times["convertMs"]), path


def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest() if hasattr(hashlib, "file_digest") else \
            hashlib.sha256(f.read()).hexdigest()


def main():
    page, native, csv = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    work = tempfile.mkdtemp()
    out_dir = tempfile.mkdtemp(dir="/dev/shm") if os.access("/dev/shm", os.W_OK) else work
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    failed = False
    try:
        native_runs = []
        native_round(native, csv, out_dir)	# warm-up
        for _ in range(runs):
            native_runs.append(native_round(native, csv, out_dir))
        expected = digest(native_runs[-1][2])
        driver = browser(os.path.join(work, "profile"), downloads)
        try:
            driver.get("file://" + os.path.abspath(page))
            first = page_round(driver, csv, downloads)
            page_runs = [page_round(driver, csv, downloads) for _ in range(runs)]
        finally:
            driver.quit()
        for run in [first] + page_runs:
            if digest(run[2]) != expected:
                failed = True
        n_measure = statistics.median(r[0] for r in native_runs)
        n_convert = statistics.median(r[1] for r in native_runs)
        p_measure = statistics.median(r[0] for r in page_runs)
        p_convert = statistics.median(r[1] for r in page_runs)
        size = os.path.getsize(csv)
        print("%s, %.1f MB, medians of %d rounds, ms:" % (os.path.basename(csv), size / 1e6, runs))
        print()
        print("| step | native | page | page / native |")
        print("|---|---|---|---|")
        for step, n, p in (("`gridcast -q -t --measure`", n_measure, p_measure),
                           ("`gridcast -q -t -w -u export.prm`", n_convert, p_convert),
                           ("both", n_measure + n_convert, p_measure + p_convert)):
            print("| %s | %.0f | %.0f | %.2f |" % (step, n, p, p / n))
        print()
        print("the page's first round: --measure %.0f ms, conversion %.0f ms" % (first[0], first[1]))
        ratio = (p_measure + p_convert) / (n_measure + n_convert)
        if failed:
            print("FAILED: a result of the page is not the native one")
            return 1
        print("every result of the page is the native one, byte for byte")
        if ratio > LIMIT:
            print("the page takes %.2f times the native time, more than %.0f" % (ratio, LIMIT))
            return 2
        print("the page takes %.2f times the native time, at most %.0f" % (ratio, LIMIT))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
