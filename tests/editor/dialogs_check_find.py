"""Types into the find dialogs of the editor dialogs probe with real X
input (xdotool): in the find and replace dialog the search text, Tab, the
replacement, Alt+A, Alt+S and Alt+W turn on replace all, case-sensitive and
whole words, Alt+O is OK; the probe must log both texts and the options
21 (the caller's bit 32 gone). The plain find dialog that follows shows
"cat" preset; Alt+B and Esc cancel it: result 2, the caller's options and
the history untouched. The tab-width picker takes Right twice (8 becomes
10) and Alt+O; the number entry refuses 500 (the range is 1 to 100) with a
box that Enter closes, then takes 50 with Enter. Screenshots stay in the build folder
(test-scratch/editor-dialogs/)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "ui"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_boxes as boxes  # noqa: E402
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

PROGRAM = "tests/editor/editor_dialogs_probe.exe"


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


def logged(log, word):
    lines = log.wait_for(lambda ls: any(line.startswith(word + " ") for line in ls), "the %s's answer" % word)
    return [line for line in lines if line.startswith(word + " ")][0]


def numbers(log, folder, failures):
    xid = boxes.wait_window("Tab Width")
    boxes.wait_keyboard(xid, "Tab Width")
    demo.xdotool("key", "Right", "sleep", 0.2, "key", "Right", "sleep", 0.3)
    demo.screenshot(folder, "picker-10")
    demo.xdotool("key", "alt+o")
    got = logged(log, "picker")
    if got != "picker ok 1 value 10":
        failures.append("the picker after Right, Right and Alt+O logged '%s', expected value 10" % got)

    xid = boxes.wait_window("Go to line probe")
    boxes.wait_keyboard(xid, "Go to line probe")
    demo.xdotool("key", "End", "key", "BackSpace", "type", "500")
    demo.xdotool("key", "Return")
    box = boxes.wait_window(boxes.BOX_TITLE)
    demo.screenshot(folder, "entry-refused")
    boxes.wait_keyboard(box, boxes.BOX_TITLE)
    demo.xdotool("key", "Return")
    # The box has gone and the field has the keys again.
    demo.settled(lambda: demo.x_window(boxes.BOX_TITLE), lambda found: found is None)
    xid = boxes.wait_window("Go to line probe")
    boxes.wait_keyboard(xid, "Go to line probe")
    demo.xdotool("key", "BackSpace", "BackSpace", "BackSpace", "type", "50")
    demo.xdotool("key", "Return")
    got = logged(log, "entry")
    if got != "entry ok 1 value 50 text [50]":
        failures.append("the number entry logged '%s', expected 50 after the refusal of 500" % got)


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
        numbers(log, folder, failures)
        log.wait_for(lambda ls: "done" in ls, "the end of the probe's dialogs")
    except SystemExit as stop:
        failures.append(str(stop))
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "editor dialogs: typed texts, Alt+letters, OK by Alt+O and Esc in the find dialogs, the picker by keys, "
                "the number entry's refusal and Enter")


if __name__ == "__main__":
    main()
