#!/usr/bin/env python3
"""Reads ctest's LastTest.log and prints the failed tests whose only trouble is
LeakSanitizer's tracer crashing at exit (one name per line). With
--failed-others, prints the other failed tests on one line instead."""
import os
import re
import sys

FINDINGS = re.compile(
    r"ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:|\[  FAILED  \]|Timeout|SUMMARY: UndefinedBehaviorSanitizer"
)


def blocks(text):
    # Each test's section starts with "N/M Testing: name" and ends with
    # "Test Passed." / "Test Failed." (or another end line).
    for m in re.finditer(r"^\d+/\d+ Testing: (\S+)\n(.*?)^\"\1\" end time", text, re.S | re.M):
        yield m.group(1), m.group(2)


def main():
    args = sys.argv[1:]
    others = args and args[0] == "--failed-others"
    if others:
        args = args[1:]
    text = open(args[0], encoding="utf-8", errors="replace").read()
    # ctest's own list of the failed tests, beside the log: a test expected to
    # fail (WILL_FAIL, the layer checks) logs "Test Failed." and passed.
    failed = None
    listed = os.path.join(os.path.dirname(args[0]), "LastTestsFailed.log")
    if os.path.exists(listed):
        with open(listed, encoding="utf-8", errors="replace") as f:
            failed = {line.strip().split(":", 1)[-1] for line in f if line.strip()}
    flaky, rest = [], []
    for name, body in blocks(text):
        if "Test Passed." in body or (failed is not None and name not in failed):
            continue
        if "Tracer caught signal" in body and not FINDINGS.search(body):
            flaky.append(name)
        else:
            rest.append(name)
    if others:
        print(" ".join(rest))
    else:
        print("\n".join(flaky))


if __name__ == "__main__":
    main()
