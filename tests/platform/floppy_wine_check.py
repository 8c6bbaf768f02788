"""Raw floppy access on Wine's drive mapping, the way a test sets it up:
dosdevices "a::" links to an image file, so CreateFileA("\\\\.\\A:") opens
the image and the image drive adds the controls Wine lacks. The probe
formats one track and writes two sectors through the layer, once on the
Windows NT branch and once on the Windows 95 branch (VWIN32); the image is
compared byte for byte on the host after each."""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import winerun  # noqa: E402

SIZE_1440 = 1474560
TRACK = 18 * 512


def fail(message, output=""):
    sys.stderr.write(output)
    raise SystemExit("floppy_wine_check: " + message)


def run_branch(args, link, image_path, probe, branch):
    """Maps drive A: to a fresh 1.44 MB image (boot sector starting with
    EB, all else 0x11), runs the probe and compares the image byte for
    byte with what the probe's calls must leave."""
    original = bytearray(b"\x11" * SIZE_1440)
    original[0] = 0xEB
    with open(image_path, "wb") as image:
        image.write(original)
    os.symlink(image_path, link)
    try:
        result = winerun.run_windows(args, probe)
    finally:
        os.unlink(link)
    out = result.stdout.decode("latin-1").strip()
    err = result.stderr.decode("latin-1")
    if out != "branch=%s type=4 format=1 write=1 boot=EB questions=0" % branch:
        fail("probe said %r" % out, err)
    with open(image_path, "rb") as image:
        data = image.read()
    expected = bytearray(original)
    expected[TRACK:2 * TRACK] = b"\xF6" * TRACK          # cylinder 0, head 1
    expected[512:3 * 512] = b"\x5A" * (2 * 512)           # sectors 2 and 3
    if len(data) != SIZE_1440:
        fail("%s: image size %d" % (branch, len(data)))
    if data != bytes(expected):
        first = next(i for i in range(len(data)) if data[i] != expected[i])
        fail("%s: image differs first at byte %d: %02X, expected %02X"
             % (branch, first, data[first], expected[first]))


def main():
    args = winerun.parse_args()
    prefix = os.environ.get("WINEPREFIX") or os.path.join(args.build_dir, "wineprefix")
    dosdevices = os.path.join(prefix, "dosdevices")
    if not os.path.isdir(dosdevices):
        winerun.run_windows_tool(args, "cmd.exe", ["/c", "exit"])
    if not os.path.isdir(dosdevices):
        fail("no Wine prefix at " + prefix)
    link = os.path.join(dosdevices, "a::")
    if os.path.lexists(link):
        fail(link + " exists already; this check maps drive A: itself")
    scratch = winerun.scratch_dir(args.build_dir, "floppy_wine")
    image_path = os.path.join(scratch, "disk.img")
    probe = os.path.join(args.build_dir, "tests", "platform", "floppy_wine_probe.exe")
    run_branch(args, link, image_path, probe, "nt")

    # The same through the Windows 95 branch: a copy of the probe that Wine
    # tells it runs on Windows 95.
    probe95 = os.path.join(scratch, "floppy_wine_probe95.exe")
    shutil.copyfile(probe, probe95)
    key = "HKCU\\Software\\Wine\\AppDefaults\\floppy_wine_probe95.exe"
    added = winerun.run_windows_tool(args, "reg.exe", ["add", key, "/v", "Version", "/d", "win95", "/f"])
    if added.returncode != 0:
        fail("reg add failed", added.stdout.decode("latin-1") + added.stderr.decode("latin-1"))
    try:
        run_branch(args, link, image_path, probe95, "95")
    finally:
        winerun.run_windows_tool(args, "reg.exe", ["delete", key, "/f"])
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
