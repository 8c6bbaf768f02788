#!/usr/bin/env python3
"""Runs the companion programs' core through companion_records_tool on files
made here and reads what it writes with records.py, an independent reader:
REMOVE.LOG converted to REMOVE.DAT, REMOVE.DAT rewritten (a record without
NUL coming back byte for byte), and the data archive's directory and members
against the archive's own headers, for archives made here and a real RAR 1.5
archive of the fixtures.

Environment: COMPANION_RECORDS_TOOL (path of companion_records_tool); a
missing tool fails the check.
"""
import os
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import records  # noqa: E402

TOOL = os.environ.get("COMPANION_RECORDS_TOOL", "")
FIXTURES = os.path.join(HERE, "..", "fixtures")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def expect(what, got, wanted):
    if got != wanted:
        fail("%s: got %r, wanted %r" % (what, got, wanted))


def run(*args):
    result = subprocess.run([TOOL] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout.decode("latin-1").splitlines()


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as handle:
        handle.write(data)
    return path


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def log_bytes(created, entries):
    body = b"".join((path + b"\0" + kind)[:266].ljust(266, b"\0") for path, kind in entries)
    return b"VLOG" + created.to_bytes(4, "little") + body


def check_log_conversion(folder):
    removal = b"C:\\Menu\\Velwin\\Velwin Entfernen.lnk"
    log = log_bytes(1, [(removal, b"FILE"), (b"C:\\Menu\\Velwin", b"DIR"), (b"WinZip", b".ZIP"),
                        (b"C:\\x.lnk", b"F" * 300), (b"nothing", b".LHA"), (b"Img", b".VEL")]) + b"tail"
    created, entries = records.read_remove_log(log)
    expect("the log as records.py reads it", (created, len(entries), entries[3]), (True, 6, None))
    out = os.path.join(folder, "REMOVE.DAT")
    code, _ = run("convert-log", write(folder, "REMOVE.LOG", log), "C:\\Velwin", out)
    expect("convert-log exit", code, 0)
    data = read(out)
    expect("REMOVE.DAT size", len(data) % records.RECORD_SIZE, 0)
    expect("converted records", records.remove_dat_texts(data),
           ["DIRC:\\Velwin", "LNK" + removal.decode(), "LNDC:\\Menu\\Velwin", "GRPC:\\Menu\\Velwin", "ZIPWinZip",
            "VELImg"])
    expect("every record ends in a NUL", all(r.terminated for r in records.read_remove_dat(data)), True)


def check_rewrites(folder):
    unterminated = b"LNK" + b"C:\\" + b"x" * 260
    old_texts = [b"DIRC:\\Velwin", b"ZIPWinZip", b"GRPC:\\Menu\\Velwin", b"LNDC:\\Menu\\Velwin",
                 b"LNKC:\\Menu\\Velwin\\Velwin.lnk", b"LNKC:\\Windows\\win.ini", b"lnkC:\\Menu\\Nt.lnk"]
    old = b"".join(t.ljust(266, b"\0") for t in old_texts) + unterminated + b"T" * 100
    old_path = write(folder, "OLD.DAT", old)
    cases = [
        ("adopt", "95", "0", ["LNKC:\\Windows\\win.ini", "lnkC:\\Menu\\Nt.lnk"],
         ["delete C:\\Menu\\Velwin\\Velwin.lnk", "class ZIPWinZip", "saved-directory DIRC:\\Velwin",
          "saved-group GRPC:\\Menu\\Velwin"]),
        ("remove-shortcuts", "nt", "0",
         ["DIRC:\\Velwin", "ZIPWinZip", "GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin",
          "LNKC:\\Menu\\Velwin\\Velwin.lnk", "LNKC:\\Windows\\win.ini"],
         ["delete C:\\Menu\\Nt.lnk"]),
        ("restore-classes", "95", "0",
         ["DIRC:\\Velwin", "GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin", "LNKC:\\Menu\\Velwin\\Velwin.lnk",
          "LNKC:\\Windows\\win.ini", "lnkC:\\Menu\\Nt.lnk"],
         ["restore ZIPWinZip"]),
    ]
    for kind, platform, same, kept, plan in cases:
        out = os.path.join(folder, "NEW-%s.DAT" % kind)
        code, lines = run("rewrite", kind, platform, same, old_path, out)
        expect(kind + " exit", code, 0)
        expect(kind + " plan", lines, plan)
        data = read(out)
        rewritten = records.read_remove_dat(data)
        expect(kind + " records kept", [r.text.decode("latin-1") for r in rewritten[:-1]], kept)
        # The record without NUL comes last, byte for byte, and is never acted on.
        expect(kind + " unterminated record", (rewritten[-1].terminated, rewritten[-1].raw), (False, unterminated))
        expect(kind + " size", len(data), records.RECORD_SIZE * (len(kept) + 1))


def check_data_archive(folder):
    made = records.stored_archive([(b"README.TXT", b"Velwin\r\n" * 50), (b"LICENSE.TXT", b"free to use"),
                                   (b"README.TXT", b"second"), (b"EMPTY", b"")])
    archives = [("made here", made, {b"README.TXT": b"Velwin\r\n" * 50, b"LICENSE.TXT": b"free to use", b"EMPTY": b""}),
                ("rar15-comment.rar", read(os.path.join(FIXTURES, "rar", "rar15-comment.rar")), None)]
    for label, data, contents in archives:
        path = write(folder, "VELDATA.DAT", data)
        members = records.read_data_archive(data)
        code, lines = run("list-data", path)
        expect(label + " list exit", code, 0)
        expect(label + " directory", lines,
               ["%s\t%d\t%d\t%d" % (m.name.decode("latin-1"), m.pack_size, m.unp_size, m.data_offset)
                for m in members])
        for member in members:
            out = os.path.join(folder, "member")
            code, _ = run("extract-data", path, member.name.decode("latin-1"), out)
            expect("%s %s extract exit" % (label, member.name), code, 0)
            if code != 0:
                continue
            body = read(out)
            first = [m for m in members if m.name == member.name][0]
            expect("%s %s CRC" % (label, member.name), zlib.crc32(body), first.file_crc)
            if contents is not None:
                expect("%s %s bytes" % (label, member.name), body, contents[member.name])
        if members:
            code, _ = run("extract-data", path, members[0].name.decode("latin-1").lower(), os.path.join(folder, "x"))
            expect(label + " a name in other case", code, 2)
    damaged = bytearray(made)
    damaged[-1] ^= 0x40  # the last byte of the last header's name (its member is empty)
    try:
        records.read_data_archive(bytes(damaged))
        fail("records.py read a damaged header")
    except ValueError:
        pass
    code, lines = run("list-data", write(folder, "DAMAGED.DAT", bytes(damaged)))
    expect("a damaged header", (code, lines), (1, []))


def main():
    if not TOOL or not os.path.isfile(TOOL):
        print("FAIL records_check: COMPANION_RECORDS_TOOL does not name the tool (%r)" % TOOL)
        return 1
    with tempfile.TemporaryDirectory() as folder:
        check_log_conversion(folder)
        check_rewrites(folder)
        check_data_archive(folder)
    if failures:
        print("records_check: %d failures" % len(failures))
        return 1
    print("records_check: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
