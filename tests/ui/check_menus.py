"""Drives uidemo's menu page with real X input (xdotool): a click opens a
popup of the menu bar and a click on an item picks it, a grayed item picks
nothing, a bar item without sub-items is picked at once, and Alt+letter
opens a popup whose item is then picked by its letter. Each pick must reach
the window as the logged menu item code. Screenshots stay in the build
folder (test-scratch/menus/)."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

# The demo's menu: File (Open 101, Save 201, separator, Exit 301), Edit
# (Copy 102, grayed Paste 202, More 302 with Deep 10302), Help 3.
FILE, EDIT, HELP = 0, 1, 2
HELP_CODE = 3


def fields(line):
    return line.split()


def last(lines, word):
    found = [fields(line) for line in lines if line.startswith(word + " ")]
    return found[-1] if found else None


def bar_items(log):
    items = {}
    for line in log.lines():
        f = fields(line)
        if f and f[0] == "baritem":
            items[int(f[2])] = tuple(int(v) for v in f[3:7])
    return items


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def menu_codes(lines):
    return [int(fields(line)[2]) for line in lines if line.startswith("menu ")]


def popups_opened(lines):
    return sum(1 for line in lines if line.startswith("popup "))


def open_popup_items(lines):
    """The items of the newest popup, as (rect, id) by position."""
    items, collecting = {}, False
    for line in lines:
        f = fields(line)
        if f[0] == "popupitem":
            if not collecting:
                items, collecting = {}, True
            items[int(f[1])] = (tuple(int(v) for v in f[2:6]), int(f[6]))
        elif f[0] == "popup":
            collecting = False
    return items


def main():
    args = winerun.parse_args()
    missing = [tool for tool in demo.TOOLS if not shutil.which(tool)]
    if missing:
        raise SystemExit("missing tools: " + " ".join(missing))
    if not os.environ.get("DISPLAY"):
        raise SystemExit("no DISPLAY: run through scripts/run-tests.sh")
    folder = winerun.scratch_dir(args.build_dir, "menus")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, "output.txt"), "wb") as output:
        program = subprocess.Popen([wine_run, args.build_dir, winerun.built_program(args, demo.PROGRAM),
                                    winerun.windows_path(args.build_dir, log.path),
                                    winerun.windows_path(args.build_dir, quit_file), "--menus"],
                                   stdout=output, stderr=subprocess.STDOUT)
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        window = last(log.lines(), "menuwindow")
        if window[3] != "0":
            failures.append("the demo's menu text parsed with status %s" % window[3])
        log.wait_for(lambda ls: len(bar_items(log)) == 3, "the three bar items")
        client = last(log.lines(), "menuclient")
        inside = ((int(client[2]) + int(client[4])) // 2, (int(client[3]) + int(client[5])) // 2)
        demo.xdotool("mousemove", *inside, "click", 1)
        time.sleep(0.5)

        def codes_since(before_codes, name):
            """The codes the window got after before_codes, up to a click on
            Help, the marker: the window takes its menu codes in order, so
            nothing more may follow what came before Help's code. The codes
            the case expects have arrived before the marker is clicked."""
            at_marker = len(menu_codes(log.lines()))
            # Near Help's right end, away from where a case clicks it: two
            # clicks in one place would make a double click.
            help_rect = bar_items(log)[HELP]
            demo.xdotool("mousemove", help_rect[2] - 4, (help_rect[1] + help_rect[3]) // 2, "click", 1)
            lines = log.wait_for(lambda ls: len(menu_codes(ls)) > at_marker and menu_codes(ls)[-1] == HELP_CODE,
                                 name + ": the code of Help, the marker")
            return menu_codes(lines)[len(before_codes):-1]

        def pick(name, open_steps, item_position, expected):
            before_lines = log.lines()
            before_popups = popups_opened(before_lines)
            before_codes = menu_codes(before_lines)
            demo.xdotool(*open_steps)
            lines = log.wait_for(lambda ls: popups_opened(ls) > before_popups, name + ": a popup")
            items = open_popup_items(lines)
            if item_position not in items:
                failures.append("%s: the popup has no item %d (%s)" % (name, item_position, items))
                demo.xdotool("key", "Escape", "key", "Escape")
                return None, items
            shot = demo.screenshot(folder, "menu-" + name.replace(" ", "-"))
            rect, _ = items[item_position]
            demo.xdotool("mousemove", *centre(rect), "click", 1)
            if expected is None:
                # A grayed item leaves the popup open.
                demo.xdotool("key", "Escape", "key", "Escape")
            else:
                log.wait_for(lambda ls: len(menu_codes(ls)) > len(before_codes), name + ": a menu code")
            got = codes_since(before_codes, name)
            want = [] if expected is None else [expected]
            if got != want:
                failures.append("%s: the window got menu codes %s, expected %s" % (name, got, want))
            return shot, items

        bar = bar_items(log)
        shot, items = pick("click File then Save", ["mousemove", *centre(bar[FILE]), "click", 1], 1, 201)
        if shot:
            # The popup shows in the menu colour: sampled beside an item's text.
            colour = last(log.lines(), "menuwindow")[7]
            rect, _ = items[3]
            sampled = demo.pixel(shot, rect[2] - 4, (rect[1] + rect[3]) // 2)
            if sampled != colour:
                failures.append("the open popup shows %s beside Exit, expected the menu colour %s" % (sampled, colour))
            if items[2][1] != 0:
                failures.append("the item before Exit is no separator: %s" % (items[2],))
        pick("click Edit then grayed Paste", ["mousemove", *centre(bar[EDIT]), "click", 1], 1, None)
        time.sleep(0.5)

        # Help on the bar gives its code at once (and so serves as the marker).
        before = menu_codes(log.lines())
        demo.xdotool("mousemove", *centre(bar[HELP]), "click", 1)
        log.wait_for(lambda ls: len(menu_codes(ls)) > len(before), "Help: a menu code")
        if codes_since(before, "Help") != [HELP_CODE]:
            failures.append("Help on the bar gave %s, expected [3]" % menu_codes(log.lines())[len(before):])

        keyed = [("Alt+E then C", ["alt+e", "c"], 102), ("Alt+F then X", ["alt+f", "x"], 301),
                 ("Alt+E, M, D", ["alt+e", "m", "d"], 10302)]
        for name, keys, code in keyed:
            before = menu_codes(log.lines())
            demo.xdotool("mousemove", *inside, "click", 1)
            time.sleep(0.3)
            for key in keys:
                demo.xdotool("key", key)
                time.sleep(0.4)
            log.wait_for(lambda ls: len(menu_codes(ls)) > len(before), name + ": a menu code")
            got = codes_since(before, name)
            if got != [code]:
                failures.append("%s: the window got %s, expected [%d]" % (name, got, code))
        demo.screenshot(folder, "menus-end")
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "menus: clicks and Alt+letters on the menu bar reach the window as their item codes")

if __name__ == "__main__":
    main()
