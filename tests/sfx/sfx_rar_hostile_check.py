"""The RAR self-extractor on hostile archives: names that try to leave the
target or open a device map to safe names inside it, and headers whose
sizes would make the block walk stand still, step back or leave the file
end as damaged well inside the time-out; a member that fails its CRC ends
a solid archive's extraction at once."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import rar_writer as rw  # noqa: E402
import sfx_rar_extract_check as rx  # noqa: E402
import sfx_support as sx  # noqa: E402

ACKNOWLEDGE = [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)]
# Far below the run's time-out: a walk that loops would need all of it.
QUICK_SECONDS = 30

# Name -> the files it may become below the target (None: any safe name).
NAME_ROWS = [
    (b"../x", {"x"}),
    (b"C:\\x", {"x"}),
    (b"\\abs", {"abs"}),
    (b"CON", {"_CON"}),
    (b"AUX.TXT", {"_AUX.TXT"}),
    (b"a\xffb\xff\\c", None),
    (b"", {"NONAME"}),
]
GOOD = rw.file_member(b"good.txt", b"good\r\n")
LYING_ROWS = [
    ("HEAD_SIZE 0", rw.archive(rw.block(0x7A, head_size=0), GOOD)),
    ("HEAD_SIZE 8 with ADD_SIZE", rw.archive(rw.block(0x7A, head_size=8, add_size=0), GOOD)),
    ("ADD_SIZE 0xFFFFFFF0", rw.archive(rw.block(0x7A, head_size=11, add_size=0xFFFFFFF0), GOOD)),
    ("negative PACK_SIZE", rw.archive(rw.file_member(b"bad.txt", b"data", packed=-64), GOOD)),
    ("PACK_SIZE past the end", rw.archive(GOOD, rw.file_member(b"bad.txt", b"data", packed=0x7FFFFFF0))),
    ("HEAD_SIZE below its name", rw.archive(rw.file_member(b"longer-name.txt", b"data", head_size=33), GOOD)),
    ("NAME_SIZE 65,535", rw.archive(rw.file_member(b"n" * 0xFFFF, b"data", head_size=0xFFFF), GOOD)),
    ("main HEAD_SIZE 7", rw.MARKER + rw.main_header(head_size=7) + GOOD),
]


def files_below(root):
    if not os.path.isdir(root):
        return set()
    return {name.replace(os.sep, "/") for name, data in sx.tree_files(root).items() if data is not None}


def check_names(args, display, work, failures):
    for index, (name, expected) in enumerate(NAME_ROWS):
        case = "name %r" % name
        exe = rx.make_exe(args, rw.archive(rw.file_member(name, b"payload\r\n")),
                          os.path.join(work, "name%d.exe" % index))
        before = set(os.listdir(work))
        run, target = rx.run_rar(args, display, work, exe, "name%d" % index, ACKNOWLEDGE)
        own = {os.path.basename(target), "name%d-log.txt" % index, "name%d-script.txt" % index}
        leaks = sorted(set(os.listdir(work)) - before - own)
        failures.expect(not leaks, case, "new entries outside the target: %s" % leaks)
        got = files_below(target)
        if expected is not None:
            failures.expect(got == expected and run.exit_code == 0, case,
                            "wrote %s, exit %d, boxes %s" % (sorted(got), run.exit_code, run.boxes))
        else:
            failures.expect(len(got) <= 1 and run.exit_code in (0, 1), case,
                            "wrote %s, exit %d, boxes %s" % (sorted(got), run.exit_code, run.boxes))


def check_lying_sizes(args, display, work, failures):
    for index, (case, data) in enumerate(LYING_ROWS):
        exe = rx.make_exe(args, data, os.path.join(work, "lying%d.exe" % index))
        started = time.monotonic()
        run, target = rx.run_rar(args, display, work, exe, "lying%d" % index, ACKNOWLEDGE)
        elapsed = time.monotonic() - started
        failures.expect(run.exit_code == 1 and sx.DAMAGED in run.texts() and elapsed < QUICK_SECONDS, case,
                        "exit %d after %.1f s, boxes %s" % (run.exit_code, elapsed, run.boxes))
        failures.expect(not files_below(target), case, "left files %s" % sorted(files_below(target)))


def check_failed_member(args, display, work, failures):
    """A member whose data fail their CRC leaves no file: in a plain archive
    No to the question goes on with the next member, in a solid one the
    extraction ends without the question."""
    bad = rw.file_member(b"bad.txt", b"broken data", crc=0x12345678)
    answers = [("ok", "Error", ""), ("no", "Warning", sx.CANCEL_QUESTION)]
    rows = [("plain", 0, {"good.txt"}, [sx.DAMAGED, sx.CANCEL_QUESTION]), ("solid", 0x08, set(), [sx.DAMAGED])]
    for case, flags, files, texts in rows:
        exe = rx.make_exe(args, rw.archive(bad, GOOD, flags=flags), os.path.join(work, "failed-%s.exe" % case))
        run, target = rx.run_rar(args, display, work, exe, "failed-" + case, answers)
        failures.expect(run.exit_code == 1 and run.texts() == texts and files_below(target) == files, case,
                        "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(files_below(target))))


def main():
    sx.run_check("sfx_rar_hostile", ["Xvfb"], [check_names, check_lying_sizes, check_failed_member])


if __name__ == "__main__":
    main()
