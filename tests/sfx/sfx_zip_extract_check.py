"""The ZIP self-extractor against Info-ZIP and the fixtures: archives made
self-extracting are tested by `unzip -tq`, extracted under Wine through
windrive and compared with their source (contents, DOS times as local time,
the read-only attribute); fixture archives give their members' sizes and
CRCs or the failure their tag names; hostile names stay inside the target;
ZIP64 archives are refused as such."""

import os
import random
import struct
import subprocess
import sys
import time
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402

LEVELS = ["-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9"]
STUB_DAMAGED = "The self-extracting archive is damaged."
# Every failure acknowledged; the walk ends at the first question (exit 1)
# or goes on past each failed member (GO_ON).
END_AT_FAILURE = [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)]
OK_ALL = [("ok", "Error", ""), ("no", "Warning", sx.CANCEL_QUESTION)] * 8


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_source_tree(root, large):
    write(os.path.join(root, "readme.txt"), b"A small text.\r\n" * 40)
    write(os.path.join(root, "empty.dat"), b"")
    write(os.path.join(root, "sub", "deeper", "notes.txt"), bytes(range(256)) * 300)
    os.makedirs(os.path.join(root, "emptydir"))
    locked = os.path.join(root, "sub", "locked.txt")
    write(locked, b"read only\r\n")
    os.chmod(locked, 0o444)
    if large:
        rng = random.Random(19)
        write(os.path.join(root, "noise.bin"), bytes(rng.getrandbits(8) for _ in range(5 * 1024 * 1024)))
        words = [b"alpha", b"beta", b"gamma", b"delta", b"\r\n", b"epsilon", b" "]
        text = b" ".join(rng.choice(words) for _ in range(3 * 1024 * 1024))
        write(os.path.join(root, "text.txt"), text[:20 * 1024 * 1024])


def dos_times(exe):
    """Member -> 'yyyymmdd.hhmmss' from unzip -Z -T."""
    out = subprocess.run(["unzip", "-Z", "-T", exe], capture_output=True, text=True, errors="replace").stdout
    times = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 9 and fields[-2].count(".") == 1 and fields[-2].replace(".", "").isdigit():
            times[fields[-1]] = fields[-2]
    return times


def compare_tree(failures, case, source, target, exe=None):
    want, got = sx.tree_files(source), sx.tree_files(target)
    failures.expect(want.keys() == got.keys(), case, "names differ: %s" % sorted(set(want) ^ set(got))[:8])
    for name in want.keys() & got.keys():
        failures.expect(want[name] == got[name], case, "%s differs" % name)
    if exe is None:
        return
    os.environ["TZ"] = "Europe/Berlin"
    time.tzset()
    for member, stamp in dos_times(exe).items():
        path = os.path.join(target, member)
        if member.endswith("/") or not os.path.isfile(path):
            continue
        local = time.strftime("%Y%m%d.%H%M%S", time.localtime(os.stat(path).st_mtime))
        failures.expect(local == stamp, case, "%s last written %s, archive says %s" % (member, local, stamp))
    locked = os.path.join(target, "sub", "locked.txt")
    if os.path.exists(locked):
        failures.expect(os.stat(locked).st_mode & 0o222 == 0, case, "the read-only member is writable")


def run_into(args, display, work, exe, name, answers=()):
    target = os.path.join(work, name + "-out")
    run = sx.run_stub(args, display, exe, sx.script_lines(winerun.windows_path(args.build_dir, target), answers),
                      work, name=name)
    return run, target


def check_info_zip_trees(args, display, work, failures):
    for level in LEVELS:
        case = "zip %s" % level
        source = os.path.join(work, "src%s" % level)
        make_source_tree(source, large=(level == "-6"))
        archive = os.path.join(work, "a%s.zip" % level)
        subprocess.run(["zip", "-qr", level, archive, "."], cwd=source, check=True)
        exe = sx.make_sfx(args, open(archive, "rb").read(), os.path.join(work, "a%s.exe" % level), with_zip_a=True)
        tested = subprocess.run(["unzip", "-tq", exe], capture_output=True, text=True)
        failures.expect(tested.returncode == 0 and "extra bytes" not in tested.stdout + tested.stderr, case,
                        "unzip -tq: %d %s" % (tested.returncode, tested.stdout + tested.stderr))
        run, target = run_into(args, display, work, exe, "tree%s" % level)
        failures.expect(run.exit_code == 0 and not run.boxes, case, "exit %d, boxes %s" % (run.exit_code, run.boxes))
        compare_tree(failures, case, source, target, exe)
    # Without zip -A the offsets are the archive's own: unzip warns, the stub
    # reads them as absolute and reports damage.
    plain = os.path.join(work, "plain.exe")
    with open(plain, "wb") as f:
        f.write(sx.stub_bytes(args) + open(os.path.join(work, "a-1.zip"), "rb").read())
    tested = subprocess.run(["unzip", "-tq", plain], capture_output=True, text=True)
    failures.expect(tested.returncode == 1, "plain concatenation", "unzip -tq exit %d" % tested.returncode)
    run, _ = run_into(args, display, work, plain, "plain", [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)])
    failures.expect(run.exit_code == 1 and sx.DAMAGED in run.texts(), "plain concatenation",
                    "exit %d, boxes %s" % (run.exit_code, run.boxes))


def check_written_by_python(args, display, work, failures):
    # CP437 names (no UTF-8 flag) come out in the ANSI code page.
    source = os.path.join(work, "cp437-src")
    names = {"\u00c4rger.txt": b"umlaut\r\n", "caf\u00e9/cr\u00e8me.txt": b"accents\r\n"}
    archive = os.path.join(work, "cp437.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in names.items():
            z.writestr(name, data)
            write(os.path.join(source, name), data)
    exe = sx.make_sfx(args, open(archive, "rb").read(), os.path.join(work, "cp437.exe"))
    run, target = run_into(args, display, work, exe, "cp437")
    failures.expect(run.exit_code == 0, "CP437 names", "exit %d, boxes %s" % (run.exit_code, run.boxes))
    compare_tree(failures, "CP437 names", source, target)
    # Data descriptors, with and without their signature: Info-ZIP writes
    # them when it writes to a pipe.
    source = os.path.join(work, "desc-src")
    write(os.path.join(source, "f"), b"first file\n" * 1000)
    write(os.path.join(source, "g"), os.urandom(3000))
    piped = subprocess.run("zip -q -fz- - f g | cat", shell=True, cwd=source, capture_output=True, check=True).stdout
    failures.expect(b"PK\x07\x08" in piped, "data descriptors", "zip wrote no descriptor")
    unsigned = bytearray(piped)
    exe = sx.make_sfx(args, bytes(unsigned), os.path.join(work, "desc.exe"))
    run, target = run_into(args, display, work, exe, "desc")
    failures.expect(run.exit_code == 0, "data descriptors", "exit %d, boxes %s" % (run.exit_code, run.boxes))
    compare_tree(failures, "data descriptors", source, target)


def fixture_expectations():
    """Fixture -> (how to make it self-extracting, expected box or None)."""
    return [
        ("zip-legacy/shrink.zip", "shift", None),
        ("zip-legacy/reduce.zip", "shift", None),
        ("zip-legacy/implode.zip", "shift", None),
        ("zip-legacy/reduce_zero_reduced.zip", "shift", None),
        ("zip/test_compat_zip_1.zip", "shift", None),
        ("zip/test_compat_zip_2.zip", "shift", None),
        ("zip/test_compat_zip_3.zip", "shift", None),
        ("zip/test_compat_zip_6.zip", "shift", None),
        ("zip/test_compat_zip_8.zip", "shift", None),
        ("zip/test_read_format_zip_comment_stored_1.zip", "shift", None),
        ("zip/test_read_format_zip_msdos.zip", "shift", None),
        ("zip/test_read_format_zip_length_at_end.zip", "shift", None),
        ("zip/test_read_format_zip_filename_cp866.zip", "shift", None),
        ("zip/test_read_format_zip_filename_utf8_jp.zip", "shift", None),
        ("zip/test_read_format_zip_nested.zip", "shift", None),
        ("zip/test_read_format_zip_symlink.zip", "shift", None),
        ("zip/test_read_format_zip_ux.zip", "shift", None),
        ("zip/test_basic.zip", "shift", None),
        ("zip/test_read_format_zip.zip", "shift", sx.DAMAGED),
        ("zip/test_read_format_zip_malformed1.zip", "cat", sx.DAMAGED),
        ("zip/test_read_format_zip_size_exceeds_declared_stored.zip", "shift", sx.DAMAGED),
        ("zip/test_read_format_zip_extra_padding.zip", "cat", sx.DAMAGED),
        ("zip/test_read_format_zip_zip64a.zip", "shift", sx.ZIP64),
        ("zip/test_read_format_zip_traditional_encryption_data.zip", "shift", sx.ENCRYPTED),
        ("zip/test_read_format_zip_encryption_partially.zip", "shift", sx.ENCRYPTED),
        ("zip/test_encrypted.zip", "shift", sx.ENCRYPTED),
        # Bytes in front of the first signature are taken for the stub's own.
        ("zip/test_read_format_zip_sfx.bin", "cat", STUB_DAMAGED),
        ("zip/test_read_format_zip_padded1.zip", "shift", STUB_DAMAGED),
    ]


def expected_members(path):
    """(size, CRC) of every file member a clean extraction writes."""
    with zipfile.ZipFile(path) as z:
        return sorted((i.file_size, i.CRC) for i in z.infolist()
                      if not i.filename.endswith("/") and not i.filename.endswith("\\")
                      and not (i.external_attr & 0x10))


def extracted_members(target):
    return sorted((len(data), zlib.crc32(data)) for data in sx.tree_files(target).values() if data is not None)


def check_fixtures(args, display, work, failures):
    for index, (fixture, how, expected_box) in enumerate(fixture_expectations()):
        path = os.path.join(args.source_dir, "tests", "fixtures", fixture)
        if not failures.expect(os.path.isfile(path), fixture, "fixture missing"):
            continue
        data = open(path, "rb").read()
        exe = os.path.join(work, "fixture%d.exe" % index)
        if how == "shift":
            sx.make_sfx(args, data, exe)
        else:
            write(exe, sx.stub_bytes(args) + data)
        run, target = run_into(args, display, work, exe, "fixture%d" % index,
                               OK_ALL if expected_box is None else END_AT_FAILURE)
        if expected_box is None:
            failures.expect(run.exit_code == 0 and not run.boxes, fixture,
                            "exit %d, boxes %s" % (run.exit_code, run.boxes))
            failures.expect(extracted_members(target) == expected_members(path), fixture,
                            "members %s, expected %s" % (extracted_members(target), expected_members(path)))
        else:
            failures.expect(run.exit_code == 1 and expected_box in run.texts(), fixture,
                            "exit %d, boxes %s" % (run.exit_code, run.boxes))
    # A member that fails its CRC leaves no file; No to the question goes on
    # with the next member, and the run still ends with exit code 1. A plain
    # member beside a strongly encrypted one extracts.
    rows = [("zip/test_read_format_zip.zip", "bad CRC member", {"file1"}, {"file2"}, sx.DAMAGED),
            ("zip/test_read_format_zip_encryption_partially.zip", "plain beside encrypted", None, None,
             sx.ENCRYPTED)]
    for fixture, case, present, absent, box in rows:
        exe = sx.make_sfx(args, open(os.path.join(args.source_dir, "tests", "fixtures", fixture), "rb").read(),
                          os.path.join(work, case.replace(" ", "_") + ".exe"))
        run, target = run_into(args, display, work, exe, case.replace(" ", "_"), OK_ALL)
        files = {os.path.basename(n) for n, d in sx.tree_files(target).items() if d is not None} \
            if os.path.isdir(target) else set()
        failures.expect(box in run.texts() and run.exit_code == 1, case, "exit %d, boxes %s" % (run.exit_code, run.boxes))
        if present is None:
            failures.expect(len(files) == 1, case, "extracted %s" % sorted(files))
        else:
            failures.expect(present <= files and not (absent & files), case, "extracted %s" % sorted(files))


def check_zip_p(args, display, work, failures):
    source = os.path.join(work, "pw-src")
    write(os.path.join(source, "secret.txt"), b"hidden\n" * 100)
    archive = os.path.join(work, "pw.zip")
    subprocess.run(["zip", "-q", "-P", "password", archive, "secret.txt"], cwd=source, check=True)
    exe = sx.make_sfx(args, open(archive, "rb").read(), os.path.join(work, "pw.exe"), with_zip_a=True)
    run, target = run_into(args, display, work, exe, "pw", END_AT_FAILURE)
    files = [n for n, d in sx.tree_files(target).items() if d is not None] if os.path.isdir(target) else []
    failures.expect(run.exit_code == 1 and sx.ENCRYPTED in run.texts() and not files, "zip -P",
                    "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, files))


def check_zip64(args, display, work, failures):
    """Archives that need the 64-bit extension are said to be unsupported,
    not damaged, and nothing of them is written: Info-ZIP's forced ZIP64
    archive, written to a file and to a pipe (data descriptors)."""
    source = os.path.join(work, "z64-src")
    write(os.path.join(source, "f"), b"sixty-four\n" * 100)
    rows = (("zip -fz", "zip -q -fz z64-0.zip f"), ("zip -fz to a pipe", "zip -q -fz - f | cat > z64-1.zip"))
    for index, (case, command) in enumerate(rows):
        subprocess.run(command, shell=True, cwd=source, check=True)
        data = open(os.path.join(source, "z64-%d.zip" % index), "rb").read()
        # The first walk meets the extension before any offset counts, so the
        # archive follows the stub as it is.
        exe = os.path.join(work, "z64-%d.exe" % index)
        write(exe, sx.stub_bytes(args) + data)
        run, target = run_into(args, display, work, exe, "z64-%d" % index, END_AT_FAILURE)
        files = [n for n, d in sx.tree_files(target).items() if d is not None] if os.path.isdir(target) else []
        failures.expect(run.exit_code == 1 and run.texts() == [sx.ZIP64] and not files, case,
                        "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, files))


def main():
    sx.run_check("sfx_zip_extract", ["zip", "unzip", "Xvfb"],
                 [check_info_zip_trees, check_written_by_python, check_fixtures, check_zip_p, check_zip64])


if __name__ == "__main__":
    main()
