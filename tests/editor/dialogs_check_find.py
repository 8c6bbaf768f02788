"""Types into the find dialogs of the editor dialogs probe with real X
input (xdotool): in the find and replace dialog the search text, Tab, the
replacement, Alt+A, Alt+S and Alt+W turn on replace all, case-sensitive and
whole words, Alt+O is OK; the probe must log both texts and the options
21 (the caller's bit 32 gone). The plain find dialog that follows shows
"cat" preset; Alt+B and Esc cancel it: result 2, the caller's options and
the history untouched. Screenshots stay in the build folder
(test-scratch/editor-dialogs/)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "ui"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_boxes as boxes  # noqa: E402
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

PROGRAM = "tests/editor_dialogs_probe.exe"


def start_probe(args, folder, log, quit_file):
    import subprocess
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, "output.txt"), "wb") as output:
        return subprocess.Popen([wine_run, args.build_dir, os.path.join(args.build_dir, PROGRAM),
                                 winerun.windows_path(args.build_dir, log.path),
                                 winerun.windows_path(args.build_dir, quit_file)],
                                stdout=output, stderr=subprocess.STDOUT)


def answer(log, number):
    lines = log.wait_for(lambda ls: any(line.startswith("find %d " % number) for line in ls),
                         "the answer of find dialog %d" % number)
    return [line for line in lines if line.startswith("find %d " % number)][0]


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "editor-dialogs")
    if not os.path.exists(os.path.join(args.build_dir, PROGRAM)):
        raise SystemExit("the probe %s is missing" % PROGRAM)
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    program = start_probe(args, folder, log, quit_file)
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        xid = boxes.wait_window("Replace probe")
        boxes.wait_keyboard(xid, "Replace probe")
        demo.xdotool("type", "--delay", "60", "cat")
        demo.xdotool("key", "Tab", "sleep", 0.2)
        demo.xdotool("type", "--delay", "60", "dog")
        for key in ("alt+a", "alt+s", "alt+w"):
            demo.xdotool("key", key, "sleep", 0.2)
        demo.screenshot(folder, "replace-filled")
        demo.xdotool("key", "alt+o")
        got = answer(log, 1)
        wanted = "find 1 result 1 options 21 search [cat] replacement [dog] history [cat] [dog] 21"
        if got != wanted:
            failures.append("find and replace by keys logged '%s', expected '%s'" % (got, wanted))

        xid = boxes.wait_window("Find probe")
        boxes.wait_keyboard(xid, "Find probe")
        demo.xdotool("key", "alt+b", "sleep", 0.3)
        demo.screenshot(folder, "find-backwards")
        demo.xdotool("key", "Escape")
        got = answer(log, 2)
        wanted = "find 2 result 2 options 32 search [] replacement [] history [cat] [dog] 21"
        if got != wanted:
            failures.append("Esc in the find dialog logged '%s', expected '%s'" % (got, wanted))
        log.wait_for(lambda ls: "done" in ls, "the end of the probe's dialogs")
    except SystemExit as stop:
        failures.append(str(stop))
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "editor dialogs: typed texts, Alt+letters, OK by Alt+O and Esc in the find dialogs")


if __name__ == "__main__":
    main()
