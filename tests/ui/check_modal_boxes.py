"""Every modal box takes its keys and clicks, with real X input (xdotool).

The message box an input task asks with (Ctrl+V in uidemo's edit field while
the clipboard holds no text: "The clipboard holds no text that could be
pasted.") is answered by Enter, by Esc and by a click on its button; a click
on the field's window, whose input task waits for the box, must not stop the
program's input (the box is answered by a click afterwards), and while the
box stands the program waits instead of spinning. The error box is answered
by Esc with its last button (Enter and clicks: check_error_box.py).
Screenshots stay in the build folder (test-scratch/modal-boxes/)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402
import x_clipboard as xc  # noqa: E402

BOX_TITLE = "^Velmora$"
PLAIN = 1
# States of the program's threads sampled while a box stands: a loop that
# spins keeps a thread running (R) in nearly every sample.
STATE_SAMPLES, MOST_RUNNING = 20, 14


def visible_box():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", BOX_TITLE],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def wait_box(shown):
    """Waits until a box stands (its X window) or is gone."""
    deadline = time.time() + demo.SETTLE_SECONDS
    while time.time() < deadline:
        xid = visible_box()
        if (xid is not None) == shown:
            return xid or True
        time.sleep(0.1)
    return None


def button_centre(shot, box):
    """The centre of the box's only button: up from the box's bottom edge
    along its middle, the first dark row is the button's lower ring."""
    x = box["x"] + box["w"] // 2
    frame = 4
    for y in range(box["y"] + box["h"] - frame, box["y"] + box["h"] // 2, -1):
        r, g, b = (int(demo.pixel(shot, x, y)[i:i + 2], 16) for i in (0, 2, 4))
        if r + g + b < 150:
            return x, y - 8
    return x, box["y"] + box["h"] - 15


def thread_states(pid):
    states = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                states.append(f.read().rsplit(")", 1)[1].split()[0])
    except OSError:
        pass
    return states


def program_pid(launcher):
    """The uidemo process: wine-run replaces itself with Wine's loader."""
    try:
        with open("/proc/%d/cmdline" % launcher.pid, "rb") as f:
            if b"uidemo" in f.read():
                return launcher.pid
    except OSError:
        pass
    out = subprocess.run(["pgrep", "-f", "uidemo.exe"], capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else None


def idles(pid):
    """How many samples found a thread of the program running."""
    running = 0
    for _ in range(STATE_SAMPLES):
        running += "R" in thread_states(pid)
        time.sleep(0.1)
    return running


def paste_boxes(args, folder, failures):
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    program = demo.start_uidemo(args, folder, log, quit_file, "--fields")
    try:
        lines = log.wait_for(lambda ls: "ready" in ls, "ready")
        window = demo.last_logged(lines, "fieldwindow")
        ox, oy = int(window[4]), int(window[5])
        field = demo.demo_controls(lines)[PLAIN]
        in_field = (ox + field[0] + 20, oy + (field[1] + field[3]) // 2)
        below_fields = (ox + 40, oy + int(window[3]) - 20)
        # A picture and no text on the clipboard.
        picture = subprocess.run(["convert", "-size", "2x2", "xc:red", "png:-"], capture_output=True,
                                 check=True).stdout
        if not xc.put_x(picture, "image/png"):
            failures.append("xclip -i of a picture: xclip -o never gave it back")
        # Ctrl+V must meet the picture, not the text an earlier check left.
        text = xc.wine_holds(args, None)
        if text is not None:
            failures.append("a picture on the X clipboard: a Wine program still reads the text %r" % text)
        pid = program_pid(program)

        def answer_with(shot, box):
            return ["mousemove", *button_centre(shot, box), "click", 1]

        cases = [
            ("enter", lambda shot, box: ["key", "Return"]),
            ("escape", lambda shot, box: ["key", "Escape"]),
            ("click", answer_with),
            ("owner-clicked-first", lambda shot, box: ["mousemove", *below_fields, "click", 1, "sleep", 0.5]
             + answer_with(shot, box)),
        ]
        for number, (name, action) in enumerate(cases):
            demo.xdotool("mousemove", *in_field, "click", 1, "key", "ctrl+v")
            xid = wait_box(True)
            if not xid:
                failures.append("%s: Ctrl+V with no text on the clipboard showed no box" % name)
                break
            box = demo.geometry(xid)
            shot = demo.screenshot(folder, "box-%d-%s" % (number, name))
            if number == 0 and pid:
                running = idles(pid)
                if running >= MOST_RUNNING:
                    failures.append("the program kept running in %d of %d samples while the box stood" %
                                    (running, STATE_SAMPLES))
            demo.xdotool(*action(shot, box))
            if not wait_box(False):
                demo.screenshot(folder, "box-%d-%s-stays" % (number, name))
                failures.append("%s did not answer the box" % name)
                break
            demo.screenshot(folder, "box-%d-%s-answered" % (number, name))
    finally:
        demo.end_demo(program, quit_file, failures)


def error_box_escape(args, folder, failures):
    log = demo.DemoLog(os.path.join(folder, "error-box.txt"))
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, "error-box-output.txt"), "wb") as output:
        program = subprocess.Popen([wine_run, args.build_dir, os.path.join(args.build_dir, demo.PROGRAM),
                                    winerun.windows_path(args.build_dir, log.path), "--error-box"],
                                   stdout=output, stderr=subprocess.STDOUT)
    try:
        log.wait_for(lambda ls: "shown" in ls, "the error box")
        demo.screenshot(folder, "error-box")
        demo.xdotool("key", "Escape")
        lines = log.wait_for(lambda ls: any(line.startswith("answer ") for line in ls), "the error box's answer",
                             required=False)
        answers = [line for line in lines or [] if line.startswith("answer ")]
        if answers != ["answer 3"]:
            failures.append("Esc on the error box of three buttons gave %s, expected its last button" % answers)
    finally:
        demo.end_uidemo(program, failures, "error box")


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS + ["xclip"], "modal-boxes")
    winerun.built_program(args, demo.PROGRAM)
    failures = []
    paste_boxes(args, folder, failures)
    error_box_escape(args, folder, failures)
    demo.report(failures, "modal boxes: Enter, Esc and clicks answer them, and the program idles meanwhile")


if __name__ == "__main__":
    main()
