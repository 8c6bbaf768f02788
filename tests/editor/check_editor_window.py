#!/usr/bin/env python3
"""The text editor in velwin_rec.exe by real input: velwin_rec starts with
/EDIT= on an LF-only text file of a host folder, the editor window opens on
it, and xdotool types a character at the start and saves with Ctrl+K S; the
saved file must hold the expected bytes (lines end in CR LF). Ctrl+Z, F2
then saves the text without the character, Shift+Alt+Backspace (redo), the
File menu's Save (Alt+F, S) with it again. Root screenshots stay in the
build folder (test-scratch/editor-window/)."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "Xvfb"]
ORIGINAL = b"line one\nline two\n"
TYPED = b"Xline one\r\nline two\r\n"
PLAIN = b"line one\r\nline two\r\n"


def wait_bytes(path, wanted, seconds=start.SETTLE_SECONDS):
    """The file's bytes once they are the wanted ones or the time is up."""
    deadline = time.time() + seconds
    data = None
    while time.time() < deadline:
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            data = None
        if data == wanted:
            return data
        time.sleep(0.2)
    return data


def main():
    args = winerun.parse_args()
    host_tools.require("check_editor_window", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "editor-window")
    text = os.path.join(folder, "LF.TXT")
    with open(text, "wb") as f:
        f.write(ORIGINAL)
    failures = []
    shots = [0]
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display

        def xdo(*steps):
            subprocess.run(["xdotool"] + [str(s) for s in steps], check=True, env=dict(os.environ, DISPLAY=display))

        def shot(what):
            shots[0] += 1
            path = os.path.join(folder, "%02d-%s.png" % (shots[0], what))
            subprocess.run(["import", "-window", "root", path], check=False, env=dict(os.environ, DISPLAY=display))

        try:
            home = os.path.join(folder, "rec")
            os.makedirs(home)
            program = os.path.join(home, "velwin_rec.exe")
            with open(winerun.built_program(args, start.REC), "rb") as src, open(program, "wb") as dst:
                dst.write(src.read())
            with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
                f.write(start.run_config_without_saved_windows(args.source_dir))
            transcript = os.path.join(folder, "transcript.txt")
            path = winerun.windows_path(args.build_dir, text)
            process = shell.start(program, ["/EDIT=" + path], name="rec", env={
                "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, transcript), "VELWIN_REC_EDITOR": "1"})
            if not start.wait_for_transcript_word(transcript, process, "ready"):
                failures.append("velwin_rec never became ready")
            elif shell.probe("wait", probe.PROGRAM_WINDOW_CLASS, path, str(start.SETTLE_SECONDS)) != 0:
                failures.append("no editor window titled %s came" % path)
                shot("no-editor")
            else:
                # No window manager: a click into the text activates the
                # window (the editor ignores that click).
                window = subprocess.run(["xdotool", "search", "--sync", "--name", "LF.TXT"], capture_output=True,
                                        text=True, env=dict(os.environ, DISPLAY=display)).stdout.split()
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window[0]], capture_output=True,
                                          text=True, env=dict(os.environ, DISPLAY=display)).stdout
                values = dict(line.split("=", 1) for line in geometry.split())
                x = int(values["X"]) + int(values["WIDTH"]) // 2
                y = int(values["Y"]) + int(values["HEIGHT"]) // 2
                xdo("mousemove", x, y, "click", "1", "sleep", "0.5")
                shot("opened")
                steps = [
                    ("type X, Ctrl+K S", [["key", "ctrl+Home"], ["type", "X"], ["key", "ctrl+k", "s"]], TYPED),
                    ("undo, F2", [["key", "ctrl+z", "F2"]], PLAIN),
                    ("redo, File Save", [["key", "shift+alt+BackSpace", "alt+f", "s"]], TYPED),
                ]
                for name, commands, wanted in steps:
                    for command in commands:
                        xdo(*command)
                    got = wait_bytes(text, wanted)
                    shot(name.split(",")[0].replace(" ", "-"))
                    if got != wanted:
                        failures.append("%s saved %r, not %r" % (name, got, wanted))
            shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
            start.wait_exit(process)
        finally:
            shell.close()
    return start.report("check_editor_window", failures,
                        "the editor opened by /EDIT= saves typed text as CR LF lines, and undo and redo save back")


if __name__ == "__main__":
    sys.exit(main())
