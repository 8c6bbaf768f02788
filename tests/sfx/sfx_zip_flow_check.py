"""The self-extractor's program flow, one table of windrive scripts: the
target dialog (cancel, paths it refuses), cancelling during extraction, the
replace question and its answers, the set-up program question and start,
the set-up program that cannot start, and the program's own file gone
once it runs. A run that went on past a failed member ends with exit code
1. (Wine starts no program whose file another program holds
open for writing, nor lets a running program's file be opened so or
removed: the host renames it instead.)"""

import os
import shutil
import stat
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402
import zip_writer  # noqa: E402

REPLACE = "Do you want to replace the file\n"
ATTRIBUTE_LINE = "\nThe R, S or H attribute is set!"
REALLY_CANCEL = "Do you really want to cancel?"
EXECUTE = "Do you want to execute setup now?"
INCORRECT = "Incorrect path."
SETUP_FAILED = "Cannot start the set-up program."
OWN_FILE = "Cannot open the program's own file:\n"
CUE = "cue.txt"
IDNO = 7
OLD = b"old content\r\n"
NEW = b"new content\r\n"
SETUP_WAIT_SECONDS = 30


class Case:
    """One row: the archive's entries, what the target holds before, the
    script after the target is set, and the checks of the outcome."""

    def __init__(self, name, entries, steps=(), answers=(), before=None, read_only=False, set_target=True,
                 check=None, during=None):
        self.name = name
        self.entries = entries
        self.steps = list(steps)
        self.answers = list(answers)
        self.before = before or {}
        self.read_only = read_only
        self.set_target = set_target
        self.check = check
        self.during = during  # (note, action(exe, cue)) run on the host mid-script


def entry(name, data, **fields):
    return dict(name=name.encode("latin-1"), data=data, **fields)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_for(path):
    deadline = time.monotonic() + SETUP_WAIT_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return read(path).decode("latin-1")
        time.sleep(0.2)
    return None


def cases(args, setup_exe):
    probe = read(setup_exe)
    keep = [entry("keep.txt", NEW)]
    damaged_keep = [entry("keep.txt", NEW, crc=zlib.crc32(NEW) ^ 1)]

    def outcome(exit_code, boxes=None, files=None):
        def check(ctx, run, target):
            ok = run.exit_code == exit_code
            if boxes is not None:
                ok = ok and [t for _title, t, _d in run.boxes] == boxes
            if files is not None:
                got = {n.replace(os.sep, "/"): d for n, d in sx.tree_files(target).items() if d is not None} \
                    if os.path.isdir(target) else {}
                ok = ok and got == files
            return ok
        return check

    def replaced_text(read_only):
        def text(target):
            path = winerun.windows_path(args.build_dir, os.path.join(target, "keep.txt"))
            return REPLACE + path + "?" + (ATTRIBUTE_LINE if read_only else "")
        return text

    def setup_started_in(directory, not_in=None, exit_code=0):
        def check(ctx, run, target):
            box = [b for b in run.boxes if b[1] == EXECUTE]
            cwd = wait_for(os.path.join(target, directory, "cwd.txt"))
            expected = winerun.windows_path(args.build_dir, os.path.join(target, directory))
            other = not_in and os.path.exists(os.path.join(target, not_in, "cwd.txt"))
            ctx.detail = "boxes %s, cwd %r, expected %r" % (run.boxes, cwd, expected)
            return run.exit_code == exit_code and len(box) == 1 and box[0][0] == "Execute" and box[0][2] == IDNO \
                and cwd is not None and cwd.lower() == expected.lower() and not other
        return check

    big = [entry("small.txt", b"small\r\n"), dict(entry("big.bin", b""), deflate_zeros=300 * 1024 * 1024)]
    return [
        Case("cancel in the target dialog", keep, set_target=True, steps=["press %d" % sx.CANCEL],
             check=lambda ctx, run, target: run.exit_code == 1 and not run.boxes and not os.path.exists(target)),
        Case("an empty path is refused, the dialog stays", keep,
             steps=["set %d " % sx.TARGET_EDIT, "press %d" % sx.EXTRACT, "waitbox 1", "set %d {target}" % sx.TARGET_EDIT,
                    "press %d" % sx.EXTRACT], answers=[("ok", "Error", INCORRECT)],
             check=outcome(0, [INCORRECT], {"keep.txt": NEW})),
        Case("a 300-character path is refused", keep,
             steps=["set %d W:\\%s" % (sx.TARGET_EDIT, "p" * 300), "press %d" % sx.EXTRACT, "waitbox 1",
                    "set %d {target}" % sx.TARGET_EDIT, "press %d" % sx.EXTRACT],
             answers=[("ok", "Error", INCORRECT)], check=outcome(0, [INCORRECT], {"keep.txt": NEW})),
        Case("cancel while extracting removes the current file", big,
             steps=["press %d" % sx.EXTRACT, "waitfor %d %s" % (sx.PROGRESS, sx.CAPTION), "sleep 300",
                    "press %d" % sx.CANCEL], answers=[("yes", "Warning", REALLY_CANCEL)],
             check=outcome(1, [REALLY_CANCEL], {"small.txt": b"small\r\n"})),
        Case("replace: yes", keep, before={"keep.txt": OLD}, answers=[("yes", "Warning", REPLACE)],
             steps=["press %d" % sx.EXTRACT], check=outcome(0, ["{replace}"], {"keep.txt": NEW})),
        Case("replace read-only: yes", keep, before={"keep.txt": OLD}, read_only=True,
             answers=[("yes", "Warning", REPLACE)], steps=["press %d" % sx.EXTRACT],
             check=outcome(0, ["{replace-ro}"], {"keep.txt": NEW})),
        Case("replace: no keeps the file", keep, before={"keep.txt": OLD}, answers=[("no", "Warning", REPLACE)],
             steps=["press %d" % sx.EXTRACT], check=outcome(0, ["{replace}"], {"keep.txt": OLD})),
        Case("replace: cancel keeps the file and asks", keep, before={"keep.txt": OLD},
             answers=[("cancel", "Warning", REPLACE), ("yes", "Warning", sx.CANCEL_QUESTION)],
             steps=["press %d" % sx.EXTRACT],
             check=outcome(1, ["{replace}", sx.CANCEL_QUESTION], {"keep.txt": OLD})),
        Case("replace: yes on a damaged member keeps the file", damaged_keep, before={"keep.txt": OLD},
             answers=[("yes", "Warning", REPLACE), ("ok", "Error", sx.DAMAGED),
                      ("yes", "Warning", sx.CANCEL_QUESTION)], steps=["press %d" % sx.EXTRACT],
             check=outcome(1, ["{replace}", sx.DAMAGED, sx.CANCEL_QUESTION], {"keep.txt": OLD})),
        Case("SUB\\setup.exe starts in SUB, No is the default", [entry("SUB/setup.exe", probe)],
             steps=["press %d" % sx.EXTRACT], answers=[("yes", "Execute", EXECUTE)], check=setup_started_in("SUB")),
        Case("a second SETUP.EXE does not replace the first",
             [entry("SUB/setup.exe", probe), entry("OTHER/SETUP.EXE", probe)], steps=["press %d" % sx.EXTRACT],
             answers=[("yes", "Execute", EXECUTE)], check=setup_started_in("SUB", not_in="OTHER")),
        Case("a failed SETUP.EXE is not remembered",
             [entry("BAD/SETUP.EXE", probe, crc=zlib.crc32(probe) ^ 1), entry("SUB/setup.exe", probe)],
             steps=["press %d" % sx.EXTRACT],
             answers=[("ok", "Error", sx.DAMAGED), ("no", "Warning", sx.CANCEL_QUESTION),
                      ("yes", "Execute", EXECUTE)], check=setup_started_in("SUB", not_in="BAD", exit_code=1)),
        Case("no to the set-up question starts nothing", [entry("SETUP.EXE", probe)],
             steps=["press %d" % sx.EXTRACT], answers=[("no", "Execute", EXECUTE)],
             check=lambda ctx, run, target: run.exit_code == 0 and not os.path.exists(
                 os.path.join(target, "cwd.txt"))),
        Case("a set-up program that cannot start is reported", [entry("SETUP.EXE", b"not a program")],
             steps=["press %d" % sx.EXTRACT], answers=[("yes", "Execute", EXECUTE), ("ok", "Error", SETUP_FAILED)],
             check=outcome(1, [EXECUTE, SETUP_FAILED])),
        Case("the program's own file cannot be opened", keep,
             steps=["note ready", "waitfile {cue}", "press %d" % sx.EXTRACT],
             answers=[("ok", "Error", OWN_FILE)], during=("ready", move_away),
             check=lambda ctx, run, target: run.exit_code == 1 and len(run.boxes) == 1
             and run.boxes[0][1] == OWN_FILE + ctx.exe_windows and not os.path.exists(target)),
    ]


def move_away(exe, cue):
    """The program's file leaves its path while the program runs."""
    os.rename(exe, exe + ".away")
    with open(cue, "w") as f:
        f.write("go")


def archive_of(entries):
    """Stored entries, and a deflated run of zeros for 'deflate_zeros'."""
    plain = [e for e in entries if "deflate_zeros" not in e]
    data = zip_writer.build(plain)
    zeros = [e for e in entries if "deflate_zeros" in e]
    if not zeros:
        return data
    scratch = os.path.join(os.environ.get("TMPDIR", "/tmp"), "sfx-flow-%d" % os.getpid())
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    with open(os.path.join(scratch, "a.zip"), "wb") as f:
        f.write(data)
    for e in zeros:
        with open(os.path.join(scratch, e["name"].decode()), "wb") as f:
            f.truncate(e["deflate_zeros"])
        subprocess.run(["zip", "-q", "-1", "a.zip", e["name"].decode()], cwd=scratch, check=True)
    data = read(os.path.join(scratch, "a.zip"))
    shutil.rmtree(scratch, ignore_errors=True)
    return data


class Context:
    detail = ""
    exe_windows = ""


def main():
    sx.need_tools("zip", "Xvfb")
    args = winerun.parse_args()
    work = winerun.scratch_dir(args.build_dir, "sfx_zip_flow")
    setup_exe = winerun.built_program(args, os.path.join("tests", "sfx", "sfx_setup_probe.exe"))
    failures = sx.Failures("sfx_zip_flow")
    with sx.display() as display:
        for index, case in enumerate(cases(args, setup_exe)):
            exe = sx.make_sfx(args, archive_of(case.entries), os.path.join(work, "flow%d.exe" % index))
            target = os.path.join(work, "flow%d-out" % index)
            target_windows = winerun.windows_path(args.build_dir, target)
            for name, data in case.before.items():
                path = os.path.join(target, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                if case.read_only:
                    os.chmod(path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
            lines = ["wait " + sx.CAPTION]
            if case.set_target:
                lines.append("set %d %s" % (sx.TARGET_EDIT, target_windows))
            cue = os.path.join(work, "flow%d-%s" % (index, CUE))
            lines += [step.replace("{target}", target_windows).replace("{cue}", winerun.windows_path(args.build_dir, cue))
                      for step in case.steps]
            lines += ["answer %s %s|%s" % (button, title, text.replace("\n", "\\n"))
                      for button, title, text in case.answers]
            during = None
            if case.during is not None:
                during = (case.during[0], lambda act=case.during[1], exe=exe, cue=cue: act(exe, cue))
            run = sx.run_stub(args, display, exe, lines, work, name="flow%d" % index, during=during)
            for i, (title, text, default) in enumerate(run.boxes):
                path = winerun.windows_path(args.build_dir, os.path.join(target, "keep.txt"))
                if text == REPLACE + path + "?":
                    run.boxes[i] = (title, "{replace}", default)
                elif text == REPLACE + path + "?" + ATTRIBUTE_LINE:
                    run.boxes[i] = (title, "{replace-ro}", default)
            context = Context()
            context.exe_windows = winerun.windows_path(args.build_dir, exe)
            ok = case.check(context, run, target)
            failures.expect(ok, case.name, "exit %d, boxes %s %s" % (run.exit_code, run.boxes, context.detail))
    failures.finish()


if __name__ == "__main__":
    main()
