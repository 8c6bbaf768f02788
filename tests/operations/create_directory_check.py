"""Create Directory's maker on a host folder, a FAT12 image and a ZIP
archive: every missing level is made, an existing file or directory is
reported and left alone, and the containers stay sound for their own tools
(fsck.fat, mdir, unzip)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winerun  # noqa: E402
from operation_checks import expect, missing_tools, result, run, write  # noqa: E402

TOOLS = ("mkfs.fat", "mcopy", "mdir", "fsck.fat", "zip", "unzip")



def main():
    args = winerun.parse_args()
    if missing_tools("create_directory_check", TOOLS):
        return 1
    folder = winerun.scratch_dir(args.build_dir, "create_directory")
    host = os.path.join(folder, "host")
    write(os.path.join(host, "old", "file.txt"), "kept\n")
    image = os.path.join(folder, "F.VEL")
    write(os.path.join(folder, "EXIST.TXT"), "on the image\n")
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
    ran = winerun.run_windows(args, os.path.join("tests", "operations", "create_directory_probe.exe"),
                              [case[1] for case in cases], timeout=120, check=False)
    output = ran.stdout.decode("latin-1") + ran.stderr.decode("latin-1")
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

    return result()


if __name__ == "__main__":
    sys.exit(main())
