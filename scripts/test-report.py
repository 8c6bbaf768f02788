#!/usr/bin/env python3
"""Reads the JUnit files that CTest wrote for the test suites and prints, per
suite, how many tests passed, failed and were skipped (with the names of the
last two), the end of each failed test's output, then the ten slowest tests
of all suites. The failed tests' output comes last but one so that a CI log
cut to its end still shows why they failed.

    test-report.py [--fail-on-skipped] SUITE=JUNIT-FILE...

Exits with 1 when a file is missing or unreadable, and with
--fail-on-skipped also when a test was skipped (CI installs every tool, so a
skipped test there is a fault of the machine or of the test)."""

import argparse
import sys
import xml.etree.ElementTree as ElementTree

SLOWEST = 10
# Lines of a failed test's output printed at the end of the report.
FAILED_OUTPUT_LINES = 40


def outcome_of(case):
    """"passed", "failed" or "skipped". A test that reported itself skipped
    (its SKIP_RETURN_CODE) is skipped; one that could not start at all (its
    program is missing) failed, as CTest counts it."""
    if case.find("failure") is not None or case.find("error") is not None:
        return "failed"
    skipped = case.find("skipped")
    if skipped is not None:
        return "skipped" if skipped.get("message", "").startswith("SKIP_") else "failed"
    return "failed" if case.get("status") == "notrun" else "passed"


def output_of(case):
    out = case.find("system-out")
    return out.text or "" if out is not None else ""


def read_suite(path):
    """[(name, seconds, outcome, output)] of one JUnit file."""
    tests = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        outcome = outcome_of(case)
        tests.append((case.get("name", "?"), float(case.get("time") or 0), outcome, output_of(case)))
    return tests


def print_failed_output(suite, name, output):
    lines = output.rstrip("\n").split("\n")
    print("tests: the end of %s's output (%s suite):" % (name, suite))
    for line in lines[-FAILED_OUTPUT_LINES:]:
        print("tests: | %s" % line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fail-on-skipped", action="store_true")
    parser.add_argument("suites", nargs="+", metavar="SUITE=JUNIT-FILE")
    options = parser.parse_args()

    status = 0
    everything = []
    failed_outputs = []
    for entry in options.suites:
        suite, _, path = entry.partition("=")
        try:
            tests = read_suite(path)
        except (OSError, ElementTree.ParseError) as error:
            print("tests: %s suite: no results (%s)" % (suite, error))
            status = 1
            continue
        counts = {outcome: [name for name, _, result, _ in tests if result == outcome]
                  for outcome in ("passed", "failed", "skipped")}
        print("tests: %s suite: %d passed, %d failed, %d skipped"
              % (suite, len(counts["passed"]), len(counts["failed"]), len(counts["skipped"])))
        for outcome in ("failed", "skipped"):
            for name in counts[outcome]:
                print("tests:   %s %s" % (outcome, name))
        if counts["skipped"] and options.fail_on_skipped:
            print("tests: %s suite: a skipped test fails this run (CI installs every tool)" % suite)
            status = 1
        everything += [(seconds, suite, name) for name, seconds, _, _ in tests]
        failed_outputs += [(suite, name, output) for name, _, result, output in tests if result == "failed"]

    for suite, name, output in failed_outputs:
        print_failed_output(suite, name, output)

    print("tests: the %d slowest:" % SLOWEST)
    for seconds, suite, name in sorted(everything, reverse=True)[:SLOWEST]:
        print("tests: %8.1f s  %-7s %s" % (seconds, suite, name))
    return status


if __name__ == "__main__":
    sys.exit(main())
