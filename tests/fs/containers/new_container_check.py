"""New archives and disk images judged by the formats' own tools: the probe
makes every kind of new container in a scratch folder of the build drive,
and unzip, gzip, tar, arj, lhasa, lsar, fsck.fat and minfo must accept them."""

import datetime
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

TOOLS = ("unzip", "gzip", "tar", "arj", "lhasa", "lsar", "fsck.fat", "minfo")

# The stub data file: four sizes, then the ARJ, RAR, ZIP and LHA stubs.
STUBS = [b"MZ-arj-stub" + bytes(20), b"MZ-rar-stub" + bytes(30), b"MZ-zip-stub" + bytes(90), b"MZ-lha-stub"]

# name, preset, answers, what it must become
CONTAINERS = [
    ("empty.zip", 0, "", "zip"),
    ("empty.arj", 0, "", "arj"),
    ("empty.rar", 0, "", "rar"),
    ("empty.lzh", 0, "", "lha"),
    ("empty.lha", 0, "", "lha"),
    ("empty.tar", 0, "", "tar"),
    ("empty.tgz", 0, "", "gzip"),
    ("empty.tar.gz", 0, "", "gzip"),
    ("plain.gz", 0, "", "gzip"),
    ("chosen.dat", 0, "1,6", "gzip"),    # archive, GZIP
    ("zipsfx.exe", 0, "1", "sfxzip"),
    ("rarsfx.exe", 0, "2", "sfxrar"),
    ("lhasfx.exe", 0, "3", "sfxlha"),
    ("arjsfx.exe", 0, "4", "sfxarj"),
    ("d360.vel", 1, "", "image"),
    ("d720.vel", 2, "", "image"),
    ("d1200.vel", 3, "", "image"),
    ("d1440.vcp", 4, "", "image"),
    ("d1680a.vel", 5, "", "image"),
    ("d1680b.vel", 6, "", "image"),
    ("d1680c.vel", 7, "", "image"),
    ("asked.vel", 0, "5,2", "image"),    # 1.68 MB, second layout
]

# Geometry minfo must show: image size -> (sectors per track, cylinders),
# and the sectors per cluster of each image.
GEOMETRY = {368640: (9, 40), 737280: (9, 80), 1228800: (15, 80), 1474560: (18, 80), 1720320: (21, 80)}
CLUSTERS = {"d360.vel": 2, "d720.vel": 2, "d1200.vel": 1, "d1440.vcp": 1, "d1680a.vel": 1,
            "d1680b.vel": 2, "d1680c.vel": 4, "asked.vel": 2}

failures = []


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return result.returncode, (result.stdout + result.stderr).decode("latin-1")


def expect(condition, name, message, output=""):
    if not condition:
        failures.append("%s: %s\n%s" % (name, message, output))


def check_zip(name, path, folder, stub=b""):
    data = open(path, "rb").read()
    expect(len(data) == len(stub) + 22 and data.startswith(stub), name, "stub and 22-byte end record expected")
    # The end record points at itself: the archive's offsets count from the
    # start of the file, stub included.
    offset = struct.unpack_from("<I", data, len(stub) + 16)[0]
    expect(offset == len(stub), name, "directory offset %d, stub %d" % (offset, len(stub)))
    try:
        with zipfile.ZipFile(path) as archive:
            expect(archive.infolist() == [] and archive.testzip() is None, name, "python zipfile: not empty or bad")
    except zipfile.BadZipFile as error:
        expect(False, name, "python zipfile: %s" % error)
    if not stub:
        # unzip calls an empty archive a warning (exit code 1).
        code, out = run(["unzip", "-l", name], folder)
        expect(code in (0, 1) and "zipfile is empty" in out and "error" not in out, name, "unzip -l", out)
    if stub:
        # lsar takes a file named as a program for a program; under a ZIP
        # name it reads the archive behind the stub.
        shutil.copyfile(path, path + ".zip")
        code, out = run(["lsar", "-t", name + ".zip"], folder)
        expect(code == 0 and ": Zip" in out and "failed!" not in out, name, "lsar -t", out)


def check_arj(name, folder):
    # arj counts an archive without files as one error (exit code 1).
    code, out = run(["arj", "l", name], folder)
    today = datetime.date.today()
    days = {str(today), str(today - datetime.timedelta(days=1))}
    created = re.search(r"Archive created: (\d{4}-\d\d-\d\d)", out)
    expect(code in (0, 1) and " 0 file(s)" in out and "not an ARJ archive" not in out, name, "arj l", out)
    expect(created is not None and created.group(1) in days, name, "arj shows no creation date of today", out)


def check_rar(name, folder):
    code, out = run(["lsar", "-t", name], folder)
    expect(code == 0 and "RAR" in out and "failed" not in out.replace("0 failed", ""), name, "lsar -t", out)


def check_lha(name, folder):
    code, out = run(["lhasa", "l", name], folder)
    expect(code == 0 and re.search(r"Total\s+0 files", out) is not None, name, "lhasa l", out)
    code, out = run(["lhasa", "t", name], folder)
    expect(code == 0, name, "lhasa t", out)


def check_tar_listing(name, command, folder):
    code, out = run(command, folder)
    lines = [line for line in out.splitlines() if "lone zero block" not in line]
    expect(code == 0 and not lines, name, " ".join(command), out)


def check_gzip(name, path, folder):
    stored = os.path.splitext(name)[0]
    if not stored.lower().endswith(".tar"):
        stored += ".tar"
    data = open(path, "rb").read()
    expect(data[10:10 + len(stored) + 1] == stored.encode() + b"\0", name, "stored name %r expected" % stored)
    code, out = run(["gzip", "-t", name], folder)
    expect(code == 0, name, "gzip -t", out)
    code, out = run(["gzip", "-lN", name], folder)
    expect(code == 0 and re.search(r"\b512\b.*\b%s\s*$" % re.escape(stored), out, re.M) is not None,
           name, "gzip -lN: 512 bytes named %s" % stored, out)
    check_tar_listing(name, ["tar", "-tzf", name], folder)


def check_image(name, path, folder):
    size = os.path.getsize(path)
    expect(size in GEOMETRY, name, "image size %d" % size)
    if size not in GEOMETRY:
        return
    code, out = run(["fsck.fat", "-n", name], folder)
    expect(code == 0, name, "fsck.fat -n", out)
    code, out = run(["minfo", "-i", name, "::"], folder)
    sectors, cylinders = GEOMETRY[size]
    fields = dict(re.findall(r"^\s*([a-z ]+): (\S+)", out, re.M))
    expect(code == 0 and fields.get("sectors per track") == str(sectors) and fields.get("heads") == "2" and
           fields.get("cylinders") == str(cylinders) and
           fields.get("cluster size") == str(CLUSTERS[name]), name, "minfo geometry", out)


def main():
    args = winerun.parse_args()
    host_tools.require("new_container_check", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "new_container")
    with open(os.path.join(folder, "VELSFX.DAT"), "wb") as stubs:
        stubs.write(struct.pack("<4I", *[len(stub) for stub in STUBS]) + b"".join(STUBS))
    windows_folder = winerun.windows_path(args.build_dir, folder)
    roots = ["%s\\%s:|%d|%s" % (windows_folder, name, preset, answers) for name, preset, answers, _ in CONTAINERS]
    result = winerun.run_windows(args, os.path.join("tests", "fs", "new_container_probe.exe"),
                                 [windows_folder + "\\VELSFX.DAT"] + roots)
    output = result.stdout.decode("latin-1")
    for name, _, _, kind in CONTAINERS:
        path = os.path.join(folder, name)
        # No archive class is registered in the probe: the file is made and
        # then not recognised (1).
        made = re.search(r"^made .*\\%s: error=(\d+)" % re.escape(name), output, re.M)
        if made is None or made.group(1) != "1" or not os.path.exists(path):
            failures.append("%s was not made as expected\n%s" % (name, output))
            continue
        if kind == "zip":
            check_zip(name, path, folder)
        elif kind == "sfxzip":
            check_zip(name, path, folder, STUBS[2])
        elif kind.startswith("sfx"):
            stub = STUBS["arj rar zip lha".split().index(kind[3:])]
            expect(open(path, "rb").read().startswith(stub), name, "stub expected first")
            {"sfxarj": check_arj, "sfxrar": check_rar, "sfxlha": check_lha}[kind](name, folder)
        elif kind == "arj":
            check_arj(name, folder)
        elif kind == "rar":
            check_rar(name, folder)
        elif kind == "lha":
            check_lha(name, folder)
        elif kind == "tar":
            check_tar_listing(name, ["tar", "-tf", name], folder)
        elif kind == "gzip":
            check_gzip(name, path, folder)
        elif kind == "image":
            check_image(name, path, folder)
    if "question" in output:
        failures.append("unexpected questions\n" + output)
    if failures:
        sys.stderr.write("\n".join(failures) + "\n")
        raise SystemExit("new_container_check: %d failure(s)" % len(failures))
    print("new_container_check: every new container accepted by " + ", ".join(TOOLS))


if __name__ == "__main__":
    main()
