"""Create Directory's maker on a host folder, a FAT12 image and a ZIP
archive: every missing level is made, an existing file or directory is
reported and left alone, and the containers stay sound for their own tools
(fsck.fat, mdir, unzip)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

TOOLS = ("mkfs.fat", "mcopy", "mdir", "fsck.fat", "zip", "unzip")

failures = []


def expect(condition, message, output=""):
    if not condition:
        failures.append("%s\n%s" % (message, output))


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return result.returncode, (result.stdout + result.stderr).decode("latin-1")


def main():
    args = winerun.parse_args()
    missing = host_tools.missing(TOOLS)
    if missing:
        # A check that cannot judge fails: it never passes or skips quietly.
        print("create_directory_check: missing tools: " + ", ".join(missing))
        return 1
    folder = winerun.scratch_dir(args.build_dir, "create_directory")
    host = os.path.join(folder, "host")
    os.makedirs(os.path.join(host, "old"))
    with open(os.path.join(host, "old", "file.txt"), "w") as handle:
        handle.write("kept\n")
    image = os.path.join(folder, "F.VEL")
    with open(os.path.join(folder, "EXIST.TXT"), "w") as handle:
        handle.write("on the image\n")
    code, output = run(["mkfs.fat", "-C", "-F", "12", image, "1440"])
    expect(code == 0, "mkfs.fat failed", output)
    code, output = run(["mcopy", "-i", image, os.path.join(folder, "EXIST.TXT"), "::EXIST.TXT"])
    expect(code == 0, "mcopy failed", output)
    code, output = run(["zip", "-q", "A.ZIP", "EXIST.TXT"], cwd=folder)
    expect(code == 0, "zip failed", output)

    win = winerun.windows_path(args.build_dir, folder)
    cases = [
        ("made", win + "\\host\\new\\deep\\level"),
        ("made", win + "\\host\\old\\below"),
        ("there", win + "\\host\\old\\file.txt", "file"),
        ("there", win + "\\host\\old", "dir"),
        ("made", win + "\\F.VEL:\\NEWDIR\\SUB"),
        ("there", win + "\\F.VEL:\\EXIST.TXT", "file"),
        ("made", win + "\\A.ZIP:\\DIR\\SUB"),
        ("there", win + "\\A.ZIP:\\EXIST.TXT", "file"),
    ]
    result = winerun.run_windows(args, os.path.join("tests", "operations", "create_directory_probe.exe"),
                                 [case[1] for case in cases], timeout=120, check=False)
    output = result.stdout.decode("latin-1") + result.stderr.decode("latin-1")
    lines = output.splitlines()
    for case in cases:
        wanted = " ".join((case[0], case[1]) + tuple(case[2:]))
        expect(wanted in lines, "probe line missing: " + wanted, output)
    expect("end" in lines and not any(line.startswith("question") for line in lines),
           "the probe asked or did not finish", output)

    expect(os.path.isdir(os.path.join(host, "new", "deep", "level")), "host: new\\deep\\level not made")
    expect(os.path.isdir(os.path.join(host, "old", "below")), "host: old\\below not made")
    with open(os.path.join(host, "old", "file.txt")) as handle:
        expect(handle.read() == "kept\n", "host: the existing file changed")

    code, output = run(["fsck.fat", "-n", image])
    expect(code == 0, "fsck.fat finds the image damaged", output)
    code, output = run(["mdir", "-i", image, "-b", "::NEWDIR"])
    expect(code == 0 and "SUB" in output.upper(), "mdir does not show NEWDIR\\SUB", output)
    code, output = run(["mcopy", "-i", image, "-n", "::EXIST.TXT", "-"])
    expect(code == 0 and "on the image" in output, "the image's file changed", output)

    code, output = run(["unzip", "-l", os.path.join(folder, "A.ZIP")])
    expect(code == 0 and "DIR/SUB/" in output and "EXIST.TXT" in output,
           "unzip -l does not list DIR/SUB/ beside EXIST.TXT", output)
    code, output = run(["unzip", "-tq", os.path.join(folder, "A.ZIP")])
    expect(code == 0, "unzip -t finds the archive damaged", output)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
