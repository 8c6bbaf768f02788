"""What the converter's host checks share: the help files of
tests/fixtures/corvex with hlpgen.py's JSON beside each, the tool of the
native build a check runs, and the report at the end."""

import glob
import json
import os

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "corvex")


def fixtures(folder=FIXTURES):
    """(expectation, help file path) of every fixture, hostile ones included."""
    cases = []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path) as f:
            cases.append((json.load(f), path[:-len(".json")] + ".hlp"))
    return cases


def built_tool(variable):
    """The native tool CTest names in the environment variable, or None (the
    check then fails: it never passes without having judged anything)."""
    tool = os.environ.get(variable)
    if not tool or not os.path.isfile(tool):
        print("FAIL the tool is not built (%s=%r)" % (variable, tool))
        return None
    return tool


def finish(failures, success):
    """Prints the failures, or the success line; the check's exit code."""
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print(success)
    return 0
