#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The input of every end-to-end case that CP932 holds, in UTF-8, gives
the page that its Shift-JIS gives with -u: each gridcast case's records
with each of its parameter files, in the four dialects with and without
-w, and measured; each pagecast case's text in every mode.

    check_utf8_cases.py BIN_DIR TO_UTF8 CASES_DIR

TO_UTF8 is the build's converter (tests/to_utf8.cpp), which makes the
UTF-8 form as the programs' -u does.
"""

import glob
import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "common"))
from make_sjis_table import code_point  # noqa: E402


def is_lead(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def holds_as_cp932(data):
    i = 0
    while i < len(data):
        if is_lead(data[i]):
            if i + 1 == len(data):
                return False
            t = data[i + 1]
            if not (0x40 <= t <= 0x7E or 0x80 <= t <= 0xFC) or code_point(data[i], t) == 0:
                return False
            i += 2
        else:
            i += 1
    return True


def run(args, data, cwd):
    p = subprocess.run(args, input=data, capture_output=True, cwd=cwd)
    return p.returncode, p.stdout, p.stderr


def main():
    bin_dir, to_utf8, cases = sys.argv[1:4]
    gridcast = os.path.join(bin_dir, "gridcast")
    pagecast = os.path.join(bin_dir, "pagecast")
    checked, wrong = 0, []
    for case in sorted(glob.glob(os.path.join(cases, "*", "*", "stdin"))):
        folder = os.path.dirname(case)
        data = open(case, "rb").read()
        if not data or not holds_as_cp932(data):
            continue
        utf8 = subprocess.run([to_utf8], input=data, capture_output=True, check=True).stdout
        name = os.path.relpath(folder, cases)
        if name.startswith("gridcast/"):
            for prm in sorted(glob.glob(os.path.join(folder, "*.prm"))):
                for options in ([], ["-q"], ["-t"], ["-q", "-t"], ["-w"], ["-q", "-t", "-w"]):
                    a = run([gridcast, "--from=shift_jis"] + options + ["-u", prm], data, folder)
                    b = run([gridcast] + options + ["--from=utf-8", prm], utf8, folder)
                    checked += 1
                    if a != b:
                        wrong.append(f"{name} {' '.join(options)} {os.path.basename(prm)}")
            for options in ([], ["-q"], ["-t"], ["-q", "-t"]):
                a = run([gridcast, "--from=shift_jis"] + options + ["-u", "--measure"], data, folder)
                b = run([gridcast] + options + ["--from=utf-8", "--measure"], utf8, folder)
                checked += 1
                if a != b:
                    wrong.append(f"{name} {' '.join(options)} --measure")
        elif name.startswith("pagecast/"):
            for options in ([], ["-H"], ["-Z"], ["-w"]):
                a = run([pagecast, "--from=shift_jis"] + options + ["-u"], data, folder)
                b = run([pagecast] + options + ["--from=utf-8"], utf8, folder)
                checked += 1
                if a != b:
                    wrong.append(f"{name} {' '.join(options)}")
    print(f"{checked} runs compared, {len(wrong)} differ")
    for w in wrong:
        print("differs:", w)
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
