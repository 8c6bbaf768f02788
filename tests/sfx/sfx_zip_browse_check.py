"""Browse in the self-extractor's target dialog, pressed for real under
Xvfb: the system's folder dialog opens over dialog 102 with the stub's
title, is seen on the screen (xwininfo; pixels of a root screenshot that
stays in the build folder, test-scratch/sfx_zip_browse/), and Cancel in it
leaves the target field as it was, so that Extract writes where the field
said. What the frame does with a folder the dialog answers is the runtime
test's (sfx_runtime_test), which gives the answers itself."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402
import zip_writer  # noqa: E402
from check_uidemo import geometry, pixel, run, screenshot, x_window  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwininfo", "import", "convert"]
BROWSE = 1004
# The shell's folder dialog as Wine shows it: its caption, its folder tree
# and the line that carries the caller's title.
FOLDER_CAPTION = "Browse for Folder"
FOLDER_TREE = 14145
FOLDER_TITLE = 14146
FOLDER_CANCEL = 2
BROWSE_TITLE = "Target Directory:"
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
SMALLEST_SIDE = 100
WHITE, BLACK = "ffffff", "000000"
CONTENT = b"kept where the field said\r\n"


def look_at_folder_dialog(display, work, seen):
    """What the X server shows of the folder dialog, into seen."""
    os.environ["DISPLAY"] = display
    xid = x_window(FOLDER_CAPTION)
    if xid is None:
        seen["error"] = "no X window is named %r" % FOLDER_CAPTION
        return
    seen["viewable"] = "IsViewable" in run(None, ["xwininfo", "-id", xid])
    box = geometry(xid)
    seen["geometry"] = box
    image = screenshot(work, "folder-dialog")
    seen["image"] = image
    # The empty lower part of the folder tree, and the dialog's face beside
    # its buttons.
    seen["tree"] = pixel(image, box["x"] + box["w"] // 2, box["y"] + box["h"] * 7 // 10)
    seen["face"] = pixel(image, box["x"] + 8, box["y"] + box["h"] - 8)


def on_screen(box):
    return (box["x"] >= 0 and box["y"] >= 0 and box["x"] + box["w"] <= SCREEN_WIDTH
            and box["y"] + box["h"] <= SCREEN_HEIGHT and min(box["w"], box["h"]) >= SMALLEST_SIDE)


def check_browse_then_cancel(args, display, work, failures):
    exe = sx.make_sfx(args, zip_writer.build([dict(name=b"keep.txt", data=CONTENT)]), os.path.join(work, "b.exe"))
    target = os.path.join(work, "out")
    target_windows = winerun.windows_path(args.build_dir, target)
    cue = os.path.join(work, "cue.txt")
    lines = ["wait " + sx.CAPTION, "set %d %s" % (sx.TARGET_EDIT, target_windows), "read %d" % sx.TARGET_EDIT,
             "press %d" % BROWSE, "waitfor %d %s" % (FOLDER_TREE, FOLDER_CAPTION), "read %d" % FOLDER_TITLE,
             "note shown", "waitfile " + winerun.windows_path(args.build_dir, cue),
             "press %d" % FOLDER_CANCEL, "waitgone " + FOLDER_CAPTION,
             "wait " + sx.CAPTION, "read %d" % sx.TARGET_EDIT, "press %d" % sx.EXTRACT]
    seen = {}

    def look_then_go_on():
        try:
            look_at_folder_dialog(display, work, seen)
        except (SystemExit, Exception) as error:  # the run must go on to its end either way
            seen["error"] = str(error)
        finally:
            with open(cue, "w") as f:
                f.write("go")

    result = sx.run_stub(args, display, exe, lines, work, name="browse", during=("shown", look_then_go_on))
    failures.expect("error" not in seen, "folder dialog", seen.get("error", ""))
    failures.expect(seen.get("viewable"), "folder dialog", "not viewable on the display")
    box = seen.get("geometry")
    failures.expect(box is not None and on_screen(box), "folder dialog", "geometry %s" % box)
    failures.expect(seen.get("image") and os.path.isfile(seen["image"]), "screenshot", "not kept")
    failures.expect(seen.get("tree") == WHITE, "folder tree", "pixel #%s, not white" % seen.get("tree"))
    failures.expect(seen.get("face") not in (None, WHITE, BLACK), "dialog face",
                    "pixel #%s: nothing drawn there" % seen.get("face"))
    failures.expect(result.reads == [(sx.TARGET_EDIT, target_windows), (FOLDER_TITLE, BROWSE_TITLE),
                                     (sx.TARGET_EDIT, target_windows)],
                    "target field", "reads %s" % result.reads)
    failures.expect(result.exit_code == 0 and not result.boxes, "run",
                    "exit %d, boxes %s" % (result.exit_code, result.boxes))
    files = sx.tree_files(target) if os.path.isdir(target) else {}
    failures.expect(files == {"keep.txt": CONTENT}, "extraction", "the target holds %s" % sorted(files))


def main():
    sx.run_check("sfx_zip_browse", TOOLS, [check_browse_then_cancel])


if __name__ == "__main__":
    main()
