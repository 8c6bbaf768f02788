"""What the operations' host checks share: their failures, collected
instead of stopping at the first, and the host tools they call."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402

failures = []


def expect(condition, message, output=""):
    if not condition:
        failures.append("%s\n%s" % (message, output))


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return result.returncode, (result.stdout + result.stderr).decode("latin-1")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as handle:
        handle.write(text)


def missing_tools(check, tools):
    """True after a report when a tool is missing: a check that cannot
    judge fails, it never passes or skips quietly."""
    missing = host_tools.missing(tools)
    if missing:
        print("%s: missing tools: %s" % (check, ", ".join(missing)))
    return bool(missing)


def result():
    """The exit code after printing every failure."""
    for failure in failures:
        print(failure)
    return 1 if failures else 0
