"""velfs format on a floppy drive whose disk is an image file, the way Wine
maps one: dosdevices "a::" links to the image and the registry makes a: a
floppy drive. Every size the drive takes gives an image that fsck.fat
accepts with the cluster count of its layout, whose geometry minfo shows,
that mdir lists as empty and that takes files; sizes the drive does not
take are refused without touching the disk. The check runs in a Wine
prefix of its own, so the drive mapping and the registry change meet no
other test."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402
import host_tools  # noqa: E402

WINE64 = vt.winerun.WINE64
SIZE_360, SIZE_1200, SIZE_1440 = 368640, 1228800, 1474560

# size -> (cylinders, sectors per track, data clusters, system-area sectors)
LAYOUTS = {"360K": (40, 9, 354, 12), "720K": (80, 9, 713, 14), "1.2M": (80, 15, 2371, 29),
           "1.44M": (80, 18, 2847, 33), "1.68M": (80, 21, 3325, 35)}

# (disk in the drive: its size and fill byte; size asked; flags; expected
# task error or 0). The drive type follows the disk's size: a 1.2 MB or
# 360 KB disk sits in a 5.25-inch 1.2 MB drive, anything else (also an
# empty, unformatted file) in a 3.5-inch 1.44 MB drive.
CASES = [
    ((0, 0x00), "1.44M", [], 0),
    ((SIZE_1440, 0x11), "720K", ["-v"], 0),
    ((SIZE_1440, 0x22), "1.68M", [], 0),
    ((SIZE_1200, 0x33), "1.2M", [], 0),
    ((SIZE_360, 0x44), "360K", ["-v"], 0),
    ((SIZE_1440, 0x55), "1.2M", [], 11021),
    ((SIZE_1200, 0x66), "1.44M", [], 11021),
]

args = vt.winerun.parse_args()
host_tools.require("velfs_format", "fsck.fat", "minfo", "mdir", "mcopy", "mtype")
base = vt.winerun.scratch_dir(args.build_dir, "velfs-format")
prefix = os.path.join(base, "prefix")
env = dict(os.environ, WINEPREFIX=prefix, MTOOLS_SKIP_CHECK="1", WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="Europe/Berlin")


def host(command, expect=0):
    result = subprocess.run(command, capture_output=True, env=env)
    if result.returncode != expect:
        vt.fail("%s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                       result.stdout.decode("latin-1"), result.stderr.decode("latin-1")))
    return result.stdout.decode("latin-1")


def velfs(arguments):
    return subprocess.run([os.path.join(args.source_dir, "scripts", "wine-run"), args.build_dir,
                           vt.winerun.built_program(args, vt.VELFS)] + arguments,
                          capture_output=True, env=env, stdin=subprocess.DEVNULL, timeout=600)


def start_wine():
    vt.winerun.start_prefix_wine(args, env)


def stop_wine():
    vt.winerun.stop_prefix_wine(env)


def prepare_prefix():
    """A fresh prefix with the build drive W: and the a: drive kind
    'floppy' (read when the wineserver starts, so it is restarted)."""
    subprocess.run(["sh", os.path.join(args.source_dir, "scripts", "wine-prepare.sh"), args.build_dir],
                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    start_wine()
    added = subprocess.run([WINE64, "reg.exe", "add", "HKLM\\Software\\Wine\\Drives", "/v", "a:", "/d", "floppy",
                            "/f"], capture_output=True, env=env, stdin=subprocess.DEVNULL, cwd=args.build_dir)
    if added.returncode != 0:
        vt.fail("reg add: " + added.stdout.decode("latin-1") + added.stderr.decode("latin-1"))
    stop_wine()
    start_wine()


def map_drive(image):
    link = os.path.join(prefix, "dosdevices", "a::")
    if os.path.lexists(link):
        os.unlink(link)
    if image:
        os.symlink(image, link)


def check_formatted(image, size, label):
    cylinders, track, clusters, system = LAYOUTS[size]
    with open(image, "rb") as f:
        data = f.read()
    if len(data) != cylinders * 2 * track * 512:
        vt.fail("%s: image of %d bytes" % (label, len(data)))
    boot = data[:512]
    if boot[3:11] != b"VEL V1.0" or boot[43:54] != b"NO NAME    " or boot[510:512] != b"\x55\xAA":
        vt.fail("%s: boot sector %r" % (label, boot[:64]))
    # The system area behind the boot sector is the FAT heads and zeros; the
    # data area keeps the fill byte of freshly formatted tracks.
    fat = boot[21:22] + b"\xFF\xFF"
    if data[512:515] != fat:
        vt.fail("%s: first FAT begins %r" % (label, data[512:515]))
    if data[system * 512:] != b"\xF6" * (len(data) - system * 512):
        vt.fail("%s: the data area is not all formatted sectors" % label)
    checked = host(["fsck.fat", "-n", image])
    if "/%d clusters" % clusters not in checked or " 0 files" not in checked:
        vt.fail("%s: fsck.fat says\n%s" % (label, checked))
    info = host(["minfo", "-i", image, "::"])
    for line in ("sectors per track: %d" % track, "heads: 2", "cylinders: %d" % cylinders):
        if line not in info:
            vt.fail("%s: minfo lacks %r:\n%s" % (label, line, info))
    if host(["mdir", "-b", "-i", image, "::"]).strip():
        vt.fail("%s: the new disk is not empty" % label)
    # The file system takes a file and gives it back.
    sample = os.path.join(base, "sample.bin")
    with open(sample, "wb") as f:
        f.write(bytes(range(256)) * 40)
    host(["mcopy", "-i", image, sample, "::/SAMPLE.BIN"])
    host(["fsck.fat", "-n", image])
    back = host(["mtype", "-i", image, "::/SAMPLE.BIN"]).encode("latin-1")
    if back != bytes(range(256)) * 40:
        vt.fail("%s: a file written to the new disk does not come back" % label)


def main():
    prepare_prefix()
    try:
        for index, ((disk_size, fill), size, flags, error) in enumerate(CASES):
            label = "case %d (%s on a %d-byte disk)" % (index, size, disk_size)
            image = os.path.join(base, "disk%d.img" % index)
            with open(image, "wb") as f:
                f.write(bytes([fill]) * disk_size)
            map_drive(image)
            result = velfs(["format"] + flags + ["A:", size])
            stderr = result.stderr.decode("cp1252")
            if error == 0:
                if result.returncode != 0 or "velfs: format" in stderr:
                    vt.fail("%s: exit %d\n%s" % (label, result.returncode, stderr))
                check_formatted(image, size, label)
            else:
                if result.returncode != 1 or "velfs: format: A:" not in stderr or \
                        "(error %d)" % error not in stderr:
                    vt.fail("%s: exit %d, expected error %d\n%s" % (label, result.returncode, error, stderr))
                with open(image, "rb") as f:
                    if f.read() != bytes([fill]) * disk_size:
                        vt.fail("%s: a refused format changed the disk" % label)
        # Without a disk image behind A:, bad drives and bad sizes: failures,
        # one report line each.
        map_drive(None)
        for arguments in (["A:", "1.44M"], ["C:", "1.44M"], ["A:", "2.88M"], ["A:\\dir", "1.44M"]):
            result = velfs(["format"] + arguments)
            lines = result.stderr.decode("cp1252").splitlines()
            reports = [line for line in lines if line.startswith("velfs: format:")]
            if result.returncode != 1 or len(reports) != 1:
                vt.fail("format %s: exit %d\n%s" % (" ".join(arguments), result.returncode, "\n".join(lines)))
    finally:
        map_drive(None)
        stop_wine()
    shutil.rmtree(base, ignore_errors=True)
    print("velfs format: %d cases on an image-backed drive A: agree with fsck.fat and mtools" % len(CASES))


main()
