"""The ZIP self-extractor on hostile archives: names that try to leave the
target or open a device map to safe names inside it, overlong paths fail
with a message before anything is made, lying sizes end as damaged well
inside the time-out, and sizes that add up past 32 bits still bring the
free-space question before any file is written."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402
import zip_writer  # noqa: E402

ACKNOWLEDGE = [("ok", "Error", ""), ("yes", "Warning", sx.CANCEL_QUESTION)]
NO_SPACE = "There is not enough space on the data carrier.\nDo you want extract the archive anyway?"
# Far below the run's time-out: a walk that loops would need all of it.
QUICK_SECONDS = 30

NAME_ROWS = [
    (b"../x", {"x"}),
    (b"..\\x", {"x"}),
    (b"/abs", {"abs"}),
    (b"C:x", {"x"}),
    (b"CON", {"_CON"}),
    (b"nul.txt", {"_nul.txt"}),
    (b"COM1.log", {"_COM1.log"}),
    (b"a/../../x", {"a/x"}),
    (b" . . ", {"NONAME"}),
    (b"n" * 300, set()),
    (b"a/" * 4000 + b"x", set()),
]


def listing(path):
    return set(os.listdir(path)) if os.path.isdir(path) else set()


def files_below(root):
    return {name.replace(os.sep, "/") for name, data in sx.tree_files(root).items() if data is not None}


def possible_names(name, expected):
    """Lower-case names a member could leave outside its target: its own
    components and those of the names it maps to."""
    parts = set(name.decode("latin-1").replace("\\", "/").split("/"))
    for path in expected:
        parts |= set(path.split("/"))
    # "C:x" would land as x in the current directory of drive C.
    return {piece.lower() for part in parts for piece in (part, part.split(":")[-1]) if piece}


def check_names(args, display, work, failures):
    drive_c = os.path.join(args.build_dir, "wineprefix", "drive_c")
    for index, (name, expected) in enumerate(NAME_ROWS):
        case = "name %r" % name[:40]
        exe = os.path.join(work, "name%d.exe" % index)
        sx.make_sfx(args, zip_writer.build([{"name": name, "data": b"payload\r\n"}]), exe)
        target = os.path.join(work, "name%d-out" % index)
        before = [listing(place) for place in (work, args.build_dir, drive_c)]
        run = sx.run_stub(args, display, exe,
                          sx.script_lines(winerun.windows_path(args.build_dir, target), ACKNOWLEDGE), work,
                          name="name%d" % index)
        # Other checks of the run may write into the build folder and C:\ at
        # the same time: only names this member could have made count there.
        own = {os.path.basename(target), "name%d-log.txt" % index, "name%d-script.txt" % index}
        leaks = sorted(listing(work) - before[0] - own)
        for place, earlier in zip((args.build_dir, drive_c), before[1:]):
            leaks += sorted(n for n in listing(place) - earlier if n.lower() in possible_names(name, expected))
        failures.expect(not leaks, case, "new entries outside the target: %s" % leaks)
        if expected:
            failures.expect(files_below(target) == expected and run.exit_code == 0, case,
                            "wrote %s, exit %d, boxes %s" % (sorted(files_below(target)), run.exit_code, run.boxes))
        else:
            made = sorted(sx.tree_files(target)) if os.path.isdir(target) else []
            failures.expect(not made and sx.WRITE_FAILED in run.texts() and run.exit_code == 1, case,
                            "made %s, exit %d, boxes %s" % (made[:4], run.exit_code, run.boxes))


def lying_rows():
    good = {"name": b"good.txt", "data": b"good\r\n"}
    return [
        ("local compressed size 0xFFFFFFF0", [dict(good, local_compressed=0xFFFFFFF0)], sx.DAMAGED),
        ("a descriptor that never comes", [dict(good, flags=0x08, descriptor=True)],
         "Cannot find data descriptor."),
        ("a local-header offset past the end", [dict(good, local_offset=0x7FFFFF00)], sx.DAMAGED),
    ]


def check_lying_sizes(args, display, work, failures):
    for index, (case, entries, box) in enumerate(lying_rows()):
        exe = sx.make_sfx(args, zip_writer.build(entries), os.path.join(work, "lying%d.exe" % index))
        target = os.path.join(work, "lying%d-out" % index)
        started = time.monotonic()
        run = sx.run_stub(args, display, exe,
                          sx.script_lines(winerun.windows_path(args.build_dir, target), ACKNOWLEDGE), work,
                          name="lying%d" % index)
        elapsed = time.monotonic() - started
        failures.expect(run.exit_code == 1 and box in run.texts() and elapsed < QUICK_SECONDS, case,
                        "exit %d after %.1f s, boxes %s" % (run.exit_code, elapsed, run.boxes))
        failures.expect(not files_below(target) if os.path.isdir(target) else True, case, "left files behind")


def check_free_space(args, display, work, failures):
    case = "sizes past 32 bits"
    entries = [{"name": b"big%03d.bin" % i, "data": b"x", "central_uncompressed": 0x7FFFFFFF}
               for i in range(100)]
    data = bytearray(zip_writer.build(entries))
    # The local headers claim the sizes too: the first walk adds them up.
    position = 0
    for _ in entries:
        data[position + 22:position + 26] = (0x7FFFFFFF).to_bytes(4, "little")
        position += 30 + 10 + 1
    exe = sx.make_sfx(args, bytes(data), os.path.join(work, "space.exe"))
    target = os.path.join(work, "space-out")
    run = sx.run_stub(args, display, exe,
                      sx.script_lines(winerun.windows_path(args.build_dir, target), [("no", "Warning", NO_SPACE)]),
                      work, name="space")
    failures.expect(run.texts()[:1] == [NO_SPACE] and run.exit_code == 1, case,
                    "exit %d, boxes %s" % (run.exit_code, run.boxes))
    failures.expect(not os.path.exists(target) or not os.listdir(target), case, "the target is not empty")


def main():
    sx.run_check("sfx_zip_hostile", ["Xvfb"], [check_names, check_lying_sizes, check_free_space])


if __name__ == "__main__":
    main()
