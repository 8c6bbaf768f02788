#!/usr/bin/env python3
"""Shortcut files written by the program's CreateShellLink are read by
lnkinfo (liblnk-utils) with the target, arguments, working directory (the
target's directory, a drive with its backslash) and description they were
given, and resolved by ResolveShellLink to their target; a shortcut to a
drive root resolves to itself when roots are refused. A link path longer
than the shell takes is refused and leaves no file behind."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

PROBE = os.path.join("tests", "app", "programs", "shell_link_probe.exe")
TOOL = os.path.join("tests", "app", "programs", "version_tool.exe")
FIELDS = ("Local path", "Description", "Working directory", "Command line arguments")
NO_ROOT = 1
SHELL_PATH_LIMIT = 260


def lnkinfo_fields(path):
    """The fields lnkinfo reads from a shortcut file."""
    result = subprocess.run(["lnkinfo", path], capture_output=True)
    if result.returncode != 0:
        raise SystemExit("lnkinfo cannot read %s:\n%s" % (path, result.stdout.decode("latin-1")))
    fields = {}
    for line in result.stdout.decode("latin-1").splitlines():
        match = re.match(r"^\t([A-Za-z ]+?)\t+: ?(.*)$", line)
        if match and match.group(1) in FIELDS:
            fields[match.group(1)] = match.group(2)
    return fields


def probe(args, *arguments):
    output = winerun.run_windows(args, PROBE, arguments).stdout.decode("latin-1")
    return output.strip().splitlines()[-1]


def main():
    args = winerun.parse_args()
    host_tools.require("shell_links_check", "lnkinfo")
    winerun.built_program(args, TOOL)
    scratch = winerun.scratch_dir(args.build_dir, "shell_links")
    odd_dir = os.path.join(scratch, "dir & (more)")
    os.makedirs(odd_dir)
    document = os.path.join(odd_dir, "doc ^1.txt")
    with open(document, "w") as handle:
        handle.write("x")
    win = lambda path: winerun.windows_path(args.build_dir, path)  # noqa: E731
    tool = win(os.path.join(args.build_dir, TOOL))
    cases = [
        # name, target, description, arguments, working directory
        ("tool.lnk", tool, "Tool: the best?", '"a b.txt" c&d /x=1', tool.rsplit("\\", 1)[0]),
        ("document.lnk", win(document), "A document", "", win(odd_dir)),
        ("drive.lnk", "W:\\", "The build drive", "", "W:\\"),
    ]
    failures = []
    for name, target, description, arguments, directory in cases:
        link = os.path.join(scratch, name)
        written = probe(args, "write", win(link), target, description, arguments)
        if written != "written 1" or not os.path.isfile(link):
            failures.append("%s: %s, file there: %s" % (name, written, os.path.isfile(link)))
            continue
        fields = lnkinfo_fields(link)
        expected = {"Local path": target, "Description": description, "Working directory": directory,
                    "Command line arguments": arguments}
        for field, value in expected.items():
            # lnkinfo leaves out a string the shortcut does not hold.
            if fields.get(field, "") != value:
                failures.append("%s: %s is %r, expected %r" % (name, field, fields.get(field), value))
        resolved = probe(args, "resolve", win(link), str(NO_ROOT))
        wanted = win(link) if target.endswith(":\\") else target
        if resolved != "resolved " + wanted:
            failures.append("%s: %s, expected the path %s" % (name, resolved, wanted))
    drive = probe(args, "resolve", win(os.path.join(scratch, "drive.lnk")), "0")
    if drive != "resolved W:":
        failures.append("drive.lnk without the root refused: %s" % drive)

    long_name = "n" * (SHELL_PATH_LIMIT - len(win(scratch)))
    long_link = os.path.join(scratch, long_name + ".lnk")
    written = probe(args, "write", win(long_link), tool, "Too long", "")
    left = sorted(entry for entry in os.listdir(scratch) if entry.startswith("n"))
    if written != "written 0" or left:
        failures.append("a link path over the limit: %s, files left %s" % (written, left))

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("shell_links_check: %d shortcuts read back by lnkinfo and resolved" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
