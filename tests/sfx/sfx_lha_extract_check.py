"""The LHA self-extractor against lhasa and the fixtures: every untagged
fixture made self-extracting by plain concatenation is tested by
`lhasa t`, extracted under Wine through windrive and compared with what
lhasa extracts (names without case, contents, last-write times); tagged
fixtures give the failure their tag names; the scan finds only headers on
a 512-byte boundary of the first 64 KB; hostile archives from a small
writer stay inside the target and end well inside the time-out."""

import os
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "sfx"))

import finish_stub  # noqa: E402
import lha_writer as lw  # noqa: E402
import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402

CAPTION = "Velmora - Self-Extracting LHA Archive"
UNSUPPORTED = "Version not supported."
NO_ARCHIVE = "Cannot find the LHA archive."
# Every failure acknowledged; the walk ends at the first question (exit 1)
# or goes on past each failed member.
END_AT_FAILURE = [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)]
OK_ALL = [("ok", "Error", ""), ("no", "Warning", sx.CANCEL_QUESTION)] * 8
# Header parsing only: its one member claims more than 4 GiB.
NOT_EXTRACTED = {"lha/morphos_lha_2717-h2_huge.lzh"}
# lhasa 0.3.1 stops at the nameless empty member that stands for a
# directory (its bug #31); the stub goes on with the members behind it.
LHASA_STOPS_EARLY = {"lha/lha_amiga_122-lh0_dirs_bug.lzh"}
DOS_EPOCH = 315532800  # 1980-01-01 00:00 UTC
DAY = 86400
# Shift-JIS names: lhasa keeps the bytes, the stub reads them as OEM text.
OTHER_CHARSET = {"lha/test_read_format_lha_filename_cp932.lzh"}
SCAN_STEP = 512
SCAN_LIMIT = 0x10000
# Where regression-abspath.lzh would put its member.
ABSOLUTE = "/tmp/absolute_path.txt"
START = time.time()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def lha_fixtures(source_dir):
    """(fixture, tag or None, whether its headers are level 2) of every LHA
    fixture of the manifest."""
    rows = []
    with open(os.path.join(source_dir, "tests", "fixtures", "MANIFEST.tsv"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or fields[1] != "LHA":
                continue
            tag = fields[2].split(":")[0].split(" ")[0]
            rows.append((fields[0], tag if tag in ("UNSUPPORTED", "DAMAGED", "SECURITY") else None,
                         "header level 2" in fields[2]))
    return rows


def stub_bytes(args):
    return open(winerun.built_program(args, os.path.join("sfx", "sfxlha.exe")), "rb").read()


def padded_stub(prefix, length, word, filler=b"\0"):
    """prefix followed by filler up to length bytes whose last four bring the
    CRC-32 of the whole to the stub's integrity word, so the integrity check
    still holds for an archive that starts behind them."""
    body = prefix + (filler * length)[:length - len(prefix) - 4]
    before = finish_stub.register_after(0xFFFFFFFF, body)
    out = body + finish_stub.forcing_bytes(before, word ^ 0xFFFFFFFF)
    assert zlib.crc32(out) == word and len(out) == length
    return out


def script_lines(target_windows, answers):
    lines = ["wait " + CAPTION, "set %d %s" % (sx.TARGET_EDIT, target_windows), "press %d" % sx.EXTRACT]
    lines.extend("answer %s %s|%s" % (button, title, text.replace("\n", "\\n")) for button, title, text in answers)
    return lines


def run_into(args, display, work, exe, name, answers=()):
    # The target alone in a folder of its own: anything else there escaped it.
    target = os.path.join(work, name + "-box", "out")
    run = sx.run_stub(args, display, exe, script_lines(winerun.windows_path(args.build_dir, target), answers),
                      work, name=name)
    return run, target


def files_below(root):
    """Lower-cased relative path -> bytes of every file below root."""
    if not os.path.isdir(root):
        return {}
    return {name.lower(): data for name, data in sx.tree_files(root).items() if data is not None}


def crc_of(data):
    return len(data), zlib.crc32(data)


def lhasa_tree(exe, into):
    os.makedirs(into, exist_ok=True)
    subprocess.run(["lhasa", "xfw=" + into, exe], capture_output=True)
    files, times = {}, {}
    for directory, _dirs, names in os.walk(into):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            key = os.path.relpath(path, into).lower()
            files[key] = open(path, "rb").read()
            times[key] = os.stat(path).st_mtime
    return files, times


def compare_with_lhasa(failures, case, exe, work, target, level2):
    """Names without case, contents, and for level 2 headers (UNIX times,
    which lhasa and the stub read alike) the last-write times."""
    want, times = lhasa_tree(exe, os.path.join(work, case.replace("/", "_") + "-lhasa"))
    got = files_below(target)
    if case in OTHER_CHARSET:
        failures.expect(sorted(map(crc_of, got.values())) == sorted(map(crc_of, want.values())), case,
                        "contents differ")
        return
    for name, data in want.items():
        if not failures.expect(name in got, case, "%s missing (got %s)" % (name, sorted(got)[:6])):
            continue
        failures.expect((len(got[name]), zlib.crc32(got[name])) == (len(data), zlib.crc32(data)), case,
                        "%s: %d bytes, CRC %08x; lhasa %d, %08x" % (name, len(got[name]), zlib.crc32(got[name]),
                                                                   len(data), zlib.crc32(data)))
        stamp = os.stat(os.path.join(target, next(n for n in sx.tree_files(target) if n.lower() == name))).st_mtime
        # A time before MS-DOS dates becomes 1980-01-01 00:00 local time.
        expected = times[name] if times[name] >= DOS_EPOCH + DAY else DOS_EPOCH
        slack = 2 if expected != DOS_EPOCH else DAY
        failures.expect(not level2 or abs(stamp - expected) <= slack, case,
                        "%s last written %d, lhasa %d" % (name, stamp, times[name]))
    # Links become empty files; nothing else is extra.
    extra = {name for name in got if name not in want and got[name] != b""}
    failures.expect(not extra or case in LHASA_STOPS_EARLY, case, "extra files %s" % sorted(extra))


def check_fixtures(args, display, work, failures):
    stub = stub_bytes(args)
    for index, (fixture, tag, level2) in enumerate(lha_fixtures(args.source_dir)):
        if fixture in NOT_EXTRACTED:
            continue
        data = open(os.path.join(args.source_dir, "tests", "fixtures", fixture), "rb").read()
        exe = os.path.join(work, "fixture%d.exe" % index)
        write(exe, stub + data)
        if tag is None:
            tested = subprocess.run(["lhasa", "t", exe], capture_output=True, text=True, errors="replace")
            failures.expect(tested.returncode == 0, fixture, "lhasa t: %d %s" % (tested.returncode, tested.stderr))
        run, target = run_into(args, display, work, exe, "fixture%d" % index,
                               END_AT_FAILURE if tag == "DAMAGED" else OK_ALL)
        if tag is None:
            failures.expect(run.exit_code == 0 and not run.boxes, fixture,
                            "exit %d, boxes %s" % (run.exit_code, run.boxes))
            compare_with_lhasa(failures, fixture, exe, work, target, level2)
        elif tag == "UNSUPPORTED":
            failures.expect(run.exit_code == 1 and UNSUPPORTED in run.texts(), fixture,
                            "exit %d, boxes %s" % (run.exit_code, run.boxes))
        elif tag == "DAMAGED":
            failures.expect(run.exit_code == 1 and sx.DAMAGED in run.texts() and not files_below(target), fixture,
                            "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(files_below(target))))
        else:
            check_confined(failures, fixture, run, target)


def check_confined(failures, case, run, target):
    """Nothing of the run outside its target: the target's folder holds
    nothing else, and no absolute path was written."""
    beside = [name for name in os.listdir(os.path.dirname(target)) if name != "out"] \
        if os.path.isdir(os.path.dirname(target)) else []
    failures.expect(not beside, case, "written outside the target: %s" % beside)
    failures.expect(not os.path.exists(ABSOLUTE) or os.path.getmtime(ABSOLUTE) < START, case,
                    "%s written" % ABSOLUTE)
    failures.expect(run.exit_code in (0, 1), case, "exit %d, boxes %s" % (run.exit_code, run.boxes))


def check_next_after_unsupported(args, display, work, failures):
    """No to the question after "Version not supported." goes on with the
    next member."""
    fixtures = os.path.join(args.source_dir, "tests", "fixtures", "lha")
    lh7 = open(os.path.join(fixtures, "explzh_723-h0_lh7.lzh"), "rb").read().rstrip(b"\0")
    lh0 = open(os.path.join(fixtures, "lharc113-lh0.lzh"), "rb").read()
    exe = os.path.join(work, "next.exe")
    write(exe, stub_bytes(args) + lh7 + lh0)
    run, target = run_into(args, display, work, exe, "next", OK_ALL)
    failures.expect(run.exit_code == 1 and run.texts()[:1] == [UNSUPPORTED], "next after unsupported",
                    "exit %d, boxes %s" % (run.exit_code, run.boxes))
    failures.expect(set(files_below(target)) == {"gpl-2.gz"}, "next after unsupported",
                    "files %s" % sorted(files_below(target)))


def scan_cases(stub):
    """(case, program bytes, expected files or a box)."""
    word = zlib.crc32(stub)
    plain = lw.archive(lw.member(b"plain.txt", b"the archive\r\n"))
    other = lw.archive(lw.member(b"other.txt", b"not this one\r\n"))
    unaligned = padded_stub(stub, len(stub) + 100, word) + other
    behind = len(unaligned) + SCAN_STEP - len(unaligned) % SCAN_STEP
    bang = lw.member(b"!", b"first bang\r\n")
    kept = {"plain.txt": b"the archive\r\n"}
    return [
        ("aligned", stub + plain, kept),
        # Without the archive's closing 0 the file's last byte is no empty
        # archive either.
        ("only unaligned", stub + b"\x01" * 100 + plain[:-1], NO_ARCHIVE),
        ("aligned after unaligned", padded_stub(unaligned, behind, word, b"\x02") + plain, kept),
        ("first bang skipped, later one kept", stub + lw.archive(bang, lw.member(b"a.txt", b"a"),
                                                                 lw.member(b"!", b"later bang\r\n")),
         {"a.txt": b"a", "!": b"later bang\r\n"}),
        ("Ctrl-Z ends", stub + plain[:-1] + b"\x1a" + b"\xee" * 40, kept),
        ("beyond 64 KB", padded_stub(stub, SCAN_LIMIT + SCAN_STEP, word) + plain, NO_ARCHIVE),
        ("last aligned boundary", padded_stub(stub, SCAN_LIMIT, word) + plain, kept),
    ]


def hostile_cases():
    """(case, archive, names that may appear below the target or a box)."""
    data = b"hostile\r\n"
    many = lw.archive(*[lw.member(name, data, level=level) for level, name in (
        (0, b"../x1"), (1, b"C:\\x2"), (2, b"\\abs"), (0, b"CON"), (1, b"AUX.TXT"), (0, b"a\xffb\xffc.txt"))])
    huge_level1 = lw.member(b"big.txt", data, level=1, extras=[(0x7E, b"\0" * 0xFFF0)] * 2)
    long_level2 = lw.member(b"long.txt", data, level=2, extras=[(0x7E, b"\0" * (0xFFFF - 24 - 2 - 5 - 11 - 3))])
    return [
        ("mapped names", many, None),
        ("empty name", lw.archive(lw.member(b"", data)), sx.DAMAGED),
        ("negative packed size", lw.archive(lw.member(b"a.txt", data, packed=0xFFFFFFF0)), sx.DAMAGED),
        ("bang with negative packed size", lw.archive(lw.member(b"!", data, packed=0xFFFFFF00),
                                                     lw.member(b"a.txt", data)), sx.DAMAGED),
        ("level 1 extended headers past 64 KB", lw.archive(huge_level1), sx.DAMAGED),
        ("level 2 header of 65,535 bytes", lw.archive(long_level2), {"long.txt"}),
    ]


def check_velfs_lists(args, display, work, failures):
    """Velwin finds the archive behind the stub: no header-like bytes in the
    stub mislead its scan."""
    for fixture in ("lha/lha_osk_201-h1_subdir.lzh", "lha/regression-multiple.lzh", "lha/larc333-lz5.lzs"):
        exe = os.path.join(work, "listed-" + os.path.basename(fixture) + ".exe")
        write(exe, stub_bytes(args) + open(os.path.join(args.source_dir, "tests", "fixtures", fixture), "rb").read())
        want, _times = lhasa_tree(exe, os.path.join(work, "listed-" + os.path.basename(fixture)))
        result = winerun.run_windows(args, sx.VELFS, ["ls", "-r", winerun.windows_path(args.build_dir, exe) + ":"],
                                     timeout=300, check=False)
        listed = {line.split(" ", 5)[-1].replace("\\", "/").lower()
                  for line in result.stdout.decode("cp1252").splitlines()}
        names = {os.path.basename(name) for name in want}
        failures.expect(result.returncode == 0 and names <= {os.path.basename(n) for n in listed}, fixture,
                        "velfs ls: %d %s, lhasa %s" % (result.returncode, sorted(listed), sorted(names)))


def check_scan(args, display, work, failures):
    stub = stub_bytes(args)
    for index, (case, program, expected) in enumerate(scan_cases(stub)):
        exe = os.path.join(work, "scan%d.exe" % index)
        write(exe, program)
        run, target = run_into(args, display, work, exe, "scan%d" % index, END_AT_FAILURE)
        if isinstance(expected, str):
            failures.expect(run.exit_code == 1 and run.texts() == [expected], case,
                            "exit %d, boxes %s" % (run.exit_code, run.boxes))
        else:
            failures.expect(run.exit_code == 0 and not run.boxes, case, "exit %d, boxes %s" % (run.exit_code, run.boxes))
            failures.expect(files_below(target) == expected, case, "files %s" % files_below(target))


def check_hostile(args, display, work, failures):
    stub = stub_bytes(args)
    for index, (case, data, expected) in enumerate(hostile_cases()):
        exe = os.path.join(work, "hostile%d.exe" % index)
        write(exe, stub + data)
        run, target = run_into(args, display, work, exe, "hostile%d" % index, OK_ALL)
        check_confined(failures, case, run, target)
        got = set(files_below(target))
        if isinstance(expected, str):
            failures.expect(run.exit_code == 1 and expected in run.texts() and not got, case,
                            "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(got)))
        elif expected is not None:
            failures.expect(run.exit_code == 0 and got == expected, case,
                            "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(got)))
        else:
            failures.expect(run.exit_code == 0 and all(".." not in n and ":" not in n for n in got) and
                            "a/b/c.txt" in got and len(got) == 6, case,
                            "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(got)))


def main():
    sx.run_check("sfx_lha_extract", ["lhasa", "Xvfb"],
                 [check_fixtures, check_next_after_unsupported, check_velfs_lists, check_scan, check_hostile])


if __name__ == "__main__":
    main()
