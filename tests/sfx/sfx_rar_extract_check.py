"""The RAR self-extractor against the fixtures, lsar and velfs: fixture
archives after the stub extract under Wine through windrive to their
members' sizes and CRCs or give the failure their kind calls for; lsar
names the programs "Embedded RAR"; RAR 1.5 archives written by `velfs a`
and solid ones written by the engine's compressor extract as they were put
in."""

import os
import random
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402

RAR_CAPTION = "Velmora - Self-Extracting RAR Archive"
UNSUPPORTED = "Version not supported."
ONLY_PARTLY = "The file is only partly in this archive."
NO_ARCHIVE = "Cannot find the RAR archive."
REPLACE = "Do you want to replace the file\n"
END_AT_FAILURE = [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)]
SOLID_PROBE = os.path.join("tests", "archive", "rar_solid_probe.exe")

TEST_TXT = (20, 0xbec8a242)
BOAT = {"BoatModernEnglish.wav": (56464, 0x82d2ed89), "LICENSE.txt": (107, 0x8eaf20c4)}
COMMENTED_20 = {"FILE1.TXT": (7, 0x7a197dba), "FILE2.TXT": (7, 0x785fc3e3)}
# Fixture -> {file: (size, CRC-32)} with the directories made, or the box
# that ends the run (exit 1). The DAMAGED fixtures may say what they like
# but must end.
CLEAN = {
    "test_read_format_rar.rar": ({"test.txt": TEST_TXT, "testdir/test.txt": TEST_TXT,
                                  "testlink": (8, zlib.crc32(b"test.txt"))}, {"testdir", "testemptydir"}),
    "test_read_format_rar_subblock.rar": ({"test.txt": TEST_TXT}, set()),
    "test_read_format_rar_noeof.rar": ({"test.txt": TEST_TXT}, set()),
    # No peer decodes FILE1.TXT: its stored CRC is the judge.
    "rar15-comment.rar": ({"FILE1.TXT": (7, 0xe27f07a9), "FILE2.TXT": (8, 0x3c4306f7)}, set()),
    "rar202-comment-nopsw.rar": (COMMENTED_20, set()),
    "BoatModernEnglish-regular-unpack15-win.rar": (BOAT, None),
    "BoatModernEnglish-audio-text-unpack20.rar": (BOAT, None),
}
REFUSED = [
    ("rar202-comment-psw.rar", sx.ENCRYPTED),
    ("rar15-password-stored.rar", sx.ENCRYPTED),
    ("rar20-password-compressed.rar", sx.ENCRYPTED),
    ("rar3-vols.vol1.rar", ONLY_PARTLY),
    ("rar3-old.rar", ONLY_PARTLY),
    ("test_rar_multivolume_multiple_files.vol1.rar", ONLY_PARTLY),
    ("rar3-solid.rar", UNSUPPORTED),
    ("rar14-empty.rar", NO_ARCHIVE),
    ("test_read_format_rar_seek_data_cursor0.rar", None),
    ("test_read_format_rar_ppmd_use_after_free.rar", None),
    ("test_read_format_rar_overflow.rar", None),
    ("void-dist-v20.rar", None),
]
OK_ALL = [("ok", "Error", ""), ("no", "Warning", sx.CANCEL_QUESTION)] * 8


def stub_bytes(args):
    with open(winerun.built_program(args, os.path.join("sfx", "sfxrar.exe")), "rb") as f:
        return f.read()


def make_exe(args, archive_bytes, path):
    with open(path, "wb") as f:
        f.write(stub_bytes(args) + archive_bytes)
    return path


def run_rar(args, display, work, exe, name, answers=()):
    target = os.path.join(work, name + "-out")
    lines = sx.script_lines(winerun.windows_path(args.build_dir, target), answers)
    lines[0] = "wait " + RAR_CAPTION
    return sx.run_stub(args, display, exe, lines, work, name=name), target


def files_of(target):
    if not os.path.isdir(target):
        return {}, set()
    found = sx.tree_files(target)
    files = {name.replace(os.sep, "/"): (len(data), zlib.crc32(data)) for name, data in found.items()
             if data is not None}
    dirs = {name.replace(os.sep, "/") for name, data in found.items() if data is None}
    return files, dirs


def fixture_bytes(args, name):
    with open(os.path.join(args.source_dir, "tests", "fixtures", "rar", name), "rb") as f:
        return f.read()


def check_fixtures(args, display, work, failures):
    for index, (fixture, (want_files, want_dirs)) in enumerate(sorted(CLEAN.items())):
        exe = make_exe(args, fixture_bytes(args, fixture), os.path.join(work, "clean%d.exe" % index))
        run, target = run_rar(args, display, work, exe, "clean%d" % index, OK_ALL)
        failures.expect(run.exit_code == 0 and not run.boxes, fixture, "exit %d, boxes %s" % (run.exit_code, run.boxes))
        files, dirs = files_of(target)
        failures.expect(files == want_files, fixture, "files %s, expected %s" % (files, want_files))
        if want_dirs is not None:
            failures.expect(dirs == want_dirs, fixture, "directories %s, expected %s" % (sorted(dirs), want_dirs))
        if index < 2:
            listed = subprocess.run(["lsar", exe], capture_output=True, text=True, errors="replace").stdout
            failures.expect("Embedded RAR" in listed and all(os.path.basename(n) in listed for n in want_files),
                            fixture, "lsar says %r" % listed)
    for index, (fixture, box) in enumerate(REFUSED):
        exe = make_exe(args, fixture_bytes(args, fixture), os.path.join(work, "refused%d.exe" % index))
        run, target = run_rar(args, display, work, exe, "refused%d" % index, END_AT_FAILURE)
        failures.expect(run.exit_code == 1 and (box is None or box in run.texts()), fixture,
                        "exit %d, boxes %s" % (run.exit_code, run.boxes))
        if box is not None and box != sx.ENCRYPTED:
            files, _dirs = files_of(target)
            failures.expect(not files, fixture, "wrote %s" % sorted(files))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def expect_same_tree(failures, case, source, target, run):
    failures.expect(run.exit_code == 0 and not run.boxes, case, "exit %d, boxes %s" % (run.exit_code, run.boxes))
    want, got = files_of(source), files_of(target)
    failures.expect(want == got, case, "differs: %s" % sorted(set(want[0].items()) ^ set(got[0].items()))[:6])


def check_velfs_written(args, display, work, failures):
    rng = random.Random(39)
    sizes = {"zero.bin": b"", "one.bin": b"x", "k64m1.txt": (b"window " * 9400)[:65535],
             "k64p1.txt": (b"edge of the window\r\n" * 3300)[:65537], "noise.bin": rng.randbytes(1536 * 1024)}
    source = os.path.join(work, "sizes")
    for name, data in sizes.items():
        write(os.path.join(source, name), data)
    write(os.path.join(source, "tree", "sub", "deeper", "notes.txt"), bytes(range(256)) * 300)
    write(os.path.join(source, "tree", "readme.txt"), b"A small text.\r\n" * 40)
    os.makedirs(os.path.join(source, "tree", "empty"))
    archive = os.path.join(work, "sizes.rar")
    code, err = sx.run_velfs(args, work, ["a", winerun.windows_path(args.build_dir, archive)] +
                             [winerun.windows_path(args.build_dir, os.path.join(source, n))
                              for n in sorted(os.listdir(source))])
    if failures.expect(code == 0, "velfs a", "exit %d %s" % (code, err)):
        exe = make_exe(args, open(archive, "rb").read(), os.path.join(work, "sizes.exe"))
        run, target = run_rar(args, display, work, exe, "sizes")
        expect_same_tree(failures, "velfs a", source, target, run)
    # Solid: the compressor's state and the window carry from member to
    # member, a directory between them.
    solid_source = os.path.join(work, "solid-src")
    base = b"".join(rng.choice([b"solid ", b"stream ", b"member ", b"\r\n"]) for _ in range(6000))
    members = {"a.txt": base, "b.txt": base[1000:] + rng.randbytes(3000) + base[:5000], "c.txt": base[::-1] + base}
    for name, data in members.items():
        write(os.path.join(solid_source, name), data)
    os.makedirs(os.path.join(solid_source, "between"))
    solid = os.path.join(work, "solid.rar")
    arguments = [winerun.windows_path(args.build_dir, solid)]
    for entry in ("a.txt", "between/", "b.txt", "c.txt"):
        arguments.append(entry if entry.endswith("/") else "%s=%s" % (
            entry, winerun.windows_path(args.build_dir, os.path.join(solid_source, entry))))
    made = winerun.run_windows(args, SOLID_PROBE, arguments, check=False)
    if failures.expect(made.returncode == 0, "solid", "rar_solid_probe: %s" % made.stderr.decode("latin-1")):
        exe = make_exe(args, open(solid, "rb").read(), os.path.join(work, "solid.exe"))
        run, target = run_rar(args, display, work, exe, "solid")
        expect_same_tree(failures, "solid", solid_source, target, run)
        # The first member's file is kept: the member is decoded all the
        # same, so the members behind it, which go on from its window,
        # extract as they were put in.
        kept = b"kept by the user\r\n"
        write(os.path.join(work, "solid-kept-out", "a.txt"), kept)
        run, target = run_rar(args, display, work, exe, "solid-kept", [("no", "Warning", REPLACE)])
        want = files_of(solid_source)[0]
        want["a.txt"] = (len(kept), zlib.crc32(kept))
        got = files_of(target)[0]
        failures.expect(run.exit_code == 0 and got == want, "solid, first file kept",
                        "exit %d, boxes %s, differs: %s" % (run.exit_code, run.boxes,
                                                            sorted(set(want.items()) ^ set(got.items()))))


def main():
    sx.run_check("sfx_rar_extract", ["lsar", "Xvfb"], [check_fixtures, check_velfs_written])


if __name__ == "__main__":
    main()
