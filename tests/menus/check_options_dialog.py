#!/usr/bin/env python3
"""The options dialog for real, in velwin_rec.exe (Velwin under names of its
own, recording what it hands on) in the shell-desktop prefix on a private
display, with the real main menu window floating so that its menu bar
shows. Where controls lie comes from velwin_rec's window records; xdotool
clicks and types there.

- words: Settings of the main menu window's V.E.L. popup opens the dialog
  on its first page; a check box clicked, the next one reached by Tab and
  toggled by Space, two numbers typed; Alt+Right twice turns to the third
  page, where a check box and a desktop-count radio box are clicked; a
  click on the fourth tab, the margin typed, a window-type radio box
  clicked and the checked taskbar-button box clicked off (its group moves
  on to the next value); OK, then the end of the session: Python's
  configparser reads the general section's settings key as ten numbers
  right-aligned in the widths 10, 7, 7, 7, 10, 10, 10, 10, 10 and 3 that
  carry exactly these changes.
- cancel: on the written file, changes on two pages and Cancel; the file
  the end of the session writes keeps its sha256.
- bottom and back: the main menu window's page set to the bottom edge moves
  the main menu window there (its frame, read inside Wine: the shell
  desktop keeps program windows from X, so xwininfo sees only the
  desktop); set to floating it floats again.

Root screenshots of each step stay in the build folder
(test-scratch/options-dialog/)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import main_menu_check_support as mm  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

# Settings word 0's bits and fields the check changes.
PROGRESS_AT_ONCE, PROGRESS_MINIMISED, NO_TIP = 1 << 2, 1 << 3, 1 << 13
DESKTOPS_SHIFT, WINDOW_TYPE_SHIFT, TASKBAR_MODE_SHIFT = 11, 24, 26
FIELD_MASK = 3
# What is typed: words 1, 2 and 9.
DELETE_KILOBYTES, DELETE_FILES, MARGIN = 4321, 77, 12
# The controls: page 0's first two boxes and number fields, page 2's tip
# box and desktop radio boxes (value 0 to 3 from 64), page 3's margin,
# window-type radio boxes (from 87) and taskbar-button radio boxes (from
# 91); the main menu window's page: bottom edge and floating.
FIRST_BOX, NEXT_BOX, KILOBYTES_FIELD, FILES_FIELD = "21", "22", "27", "28"
TIP_BOX, FIRST_DESKTOP_RADIO = "62", 64
MARGIN_FIELD, FIRST_WINDOW_TYPE_RADIO, FIRST_TASKBAR_RADIO = "84", 87, 91
BOTTOM_BOX, FLOATING_BOX = "43", "41"



def field(word, shift):
    return (word >> shift) & FIELD_MASK


def with_field(word, shift, value):
    return (word & ~(FIELD_MASK << shift)) | (value << shift)


def other_value(word, shift):
    """A value of a four-way field other than the word's: its box is
    clicked to check it."""
    return (field(word, shift) + 2) % 4


def changed_words(words):
    """The words the words run should store."""
    wanted = list(words)
    w0 = words[0] ^ PROGRESS_AT_ONCE ^ PROGRESS_MINIMISED ^ NO_TIP
    w0 = with_field(w0, DESKTOPS_SHIFT, other_value(words[0], DESKTOPS_SHIFT))
    w0 = with_field(w0, WINDOW_TYPE_SHIFT, other_value(words[0], WINDOW_TYPE_SHIFT))
    w0 = with_field(w0, TASKBAR_MODE_SHIFT, (field(words[0], TASKBAR_MODE_SHIFT) + 1) % 4)
    wanted[0] = oc.signed(w0)
    wanted[1], wanted[2], wanted[9] = DELETE_KILOBYTES, DELETE_FILES, MARGIN
    return wanted


def page0(run, window, failures):
    run.click_box(window, FIRST_BOX)
    window = run.dialog(lambda d: oc.checked(d, FIRST_BOX) != oc.checked(window, FIRST_BOX))
    if window is None:
        failures.append("%s: a click did not toggle box %s" % (run.name, FIRST_BOX))
        return None
    before = oc.checked(window, NEXT_BOX)
    run.xdo("key", "Tab", "sleep", oc.PACE)
    focused = run.dialog(lambda d: "focused" in (oc.control(d, NEXT_BOX) or ((), [], ""))[1], seconds=10)
    if focused is None:
        failures.append("%s: Tab from box %s did not focus box %s" % (run.name, FIRST_BOX, NEXT_BOX))
        return None
    run.xdo("key", "space")
    window = run.dialog(lambda d: oc.checked(d, NEXT_BOX) != before)
    if window is None:
        failures.append("%s: Space did not toggle box %s" % (run.name, NEXT_BOX))
        return None
    run.type_into(window, KILOBYTES_FIELD, str(DELETE_KILOBYTES))
    run.type_into(window, FILES_FIELD, str(DELETE_FILES))
    window = run.dialog(lambda d: oc.control(d, FILES_FIELD)[2] == str(DELETE_FILES))
    run.screenshot("page-0-changed")
    if window is None or oc.control(window, KILOBYTES_FIELD)[2] != str(DELETE_KILOBYTES):
        failures.append("%s: the typed numbers do not show in fields %s and %s" %
                        (run.name, KILOBYTES_FIELD, FILES_FIELD))
        return None
    return window


def radio(first, value):
    return str(first + value)


def page2(run, word, failures):
    run.xdo("key", "alt+Right", "sleep", oc.PACE)
    if run.on_page(1, failures, "Alt+Right") is None:
        return None
    run.xdo("key", "alt+Right", "sleep", oc.PACE)
    window = run.on_page(2, failures, "Alt+Right again")
    if window is None:
        return None
    tip = oc.checked(window, TIP_BOX)
    desktops = other_value(word, DESKTOPS_SHIFT)
    run.click_box(window, TIP_BOX)
    run.click_box(window, radio(FIRST_DESKTOP_RADIO, desktops))
    window = run.dialog(lambda d: oc.checked(d, TIP_BOX) != tip and oc.checked(d, radio(FIRST_DESKTOP_RADIO, desktops)))
    run.screenshot("page-2-changed")
    if window is None:
        failures.append("%s: the clicks on page 2 did not toggle box %s and check radio box %s" %
                        (run.name, TIP_BOX, radio(FIRST_DESKTOP_RADIO, desktops)))
        return None
    others = [radio(FIRST_DESKTOP_RADIO, v) for v in range(4) if v != desktops]
    if any(oc.checked(window, box) for box in others):
        failures.append("%s: more than one desktop radio box is checked" % run.name)
    return window


def page3(run, window, word, failures):
    window = run.click_tab(window, 3, failures)
    if window is None:
        return None
    mode = field(word, TASKBAR_MODE_SHIFT)
    window_type = radio(FIRST_WINDOW_TYPE_RADIO, other_value(word, WINDOW_TYPE_SHIFT))
    run.type_into(window, MARGIN_FIELD, str(MARGIN))
    run.click_box(window, window_type)
    # Clicking the checked taskbar-button box off moves the group on.
    checked_box = radio(FIRST_TASKBAR_RADIO, mode)
    if not oc.checked(window, checked_box):
        failures.append("%s: taskbar-button mode %d does not show as box %s checked" % (run.name, mode, checked_box))
        return None
    run.click_box(window, checked_box)
    following = radio(FIRST_TASKBAR_RADIO, (mode + 1) % 4)
    window = run.dialog(lambda d: oc.checked(d, following) and not oc.checked(d, checked_box) and
                        oc.checked(d, window_type) and
                        oc.control(d, MARGIN_FIELD)[2] == str(MARGIN))
    run.screenshot("page-3-changed")
    if window is None:
        failures.append("%s: on page 3 the margin, window type or taskbar-button boxes did not change (box %s "
                        "clicked off should check %s)" % (run.name, checked_box, following))
    return window


def words_run(shell, args, folder, display, texts, failures):
    """Changes on three pages, OK, end of session: the stored words."""
    run = oc.Options(shell, args, folder, display, "words", texts, oc.floating_config(texts))
    if not run.ready(failures):
        return None
    words = oc.words_of_config_text(texts, open(run.ini, encoding="latin-1").read())
    window = run.open_from_menu_bar(failures)
    if window is None:
        return None
    if oc.page_of(window) != 0:
        failures.append("%s: the dialog opened on page %d, not the first" % (run.name, oc.page_of(window)))
        return None
    window = page0(run, window, failures)
    window = window and page2(run, words[0], failures)
    window = window and page3(run, window, words[0], failures)
    if window is None:
        return None
    run.ok(window)
    if not run.dialog_gone():
        run.screenshot("ok-stays")
        failures.append("%s: OK did not close the dialog" % run.name)
        return None
    run.screenshot("after-ok")
    run.end(failures)
    stored = oc.read_words(texts, run.ini, failures, run.name)
    wanted = changed_words(words)
    if stored is not None and stored != wanted:
        failures.append("%s: the stored words are %s, not %s (from %s)" % (run.name, stored, wanted, words))
    return run.bar.saved_text()


def cancel_run(shell, args, folder, display, texts, saved, failures):
    """Changes on two pages and Cancel: the written file stays as it was."""
    run = oc.Options(shell, args, folder, display, "cancel", texts, lambda _: saved)
    if not run.ready(failures):
        return
    digest = oc.sha256(run.ini)
    window = run.open_from_menu_bar(failures)
    if window is None:
        return
    run.click_box(window, FIRST_BOX)
    run.type_into(window, KILOBYTES_FIELD, "99")
    window = run.click_tab(window, 3, failures)
    if window is None:
        return
    run.type_into(window, MARGIN_FIELD, "3")
    run.screenshot("before-cancel")
    run.cancel(window)
    if not run.dialog_gone():
        failures.append("%s: Cancel did not close the dialog" % run.name)
    os.utime(run.ini, (0, 0))
    run.end(failures)
    if oc.sha256(run.ini) != digest:
        failures.append("%s: after Cancel the configuration written at the end changed" % run.name)


def main_menu_page(run, failures, box, how):
    window = run.open_by_system_menu(failures) if how == "system" else run.open_from_menu_bar(failures)
    window = window and run.click_tab(window, 1, failures)
    if window is None:
        return False
    if not oc.checked(window, box):
        run.click_box(window, box)
        window = run.dialog(lambda d: oc.checked(d, box))
    run.screenshot("main-menu-page-%s" % box)
    if window is None:
        failures.append("%s: a click did not check box %s" % (run.name, box))
        return False
    run.ok(window)
    return run.dialog_gone()


def bottom_run(shell, args, folder, display, texts, saved, failures):
    """The main menu window moves to the bottom edge and floats again."""
    run = oc.Options(shell, args, folder, display, "bottom", texts, lambda _: saved)
    if not run.ready(failures):
        return
    if not main_menu_page(run, failures, BOTTOM_BOX, "menu bar"):
        return
    shown = run.bar.wait_map(lambda m: not m.hidden and m.frame[3] >= mm.SCREEN_HEIGHT)
    run.screenshot("bottom")
    if shown.hidden or shown.frame[3] < mm.SCREEN_HEIGHT or shown.frame[1] < mm.SCREEN_HEIGHT // 2 or \
            shown.frame[0] > 0 or shown.frame[2] < mm.SCREEN_WIDTH or shown.options & mm.PLACEMENT != mm.DOCKED_BOTTOM:
        failures.append("%s: the main menu window is not along the bottom edge: %s" % (run.name, shown.describe()))
        return
    if not main_menu_page(run, failures, FLOATING_BOX, "system"):
        return
    shown = run.bar.wait_map(lambda m: not m.hidden and m.form == mm.FORM_WITH_MENU_BAR)
    run.screenshot("floating-again")
    if shown.hidden or shown.form != mm.FORM_WITH_MENU_BAR or shown.options & mm.PLACEMENT != mm.FLOATING or \
            shown.frame[3] >= mm.SCREEN_HEIGHT:
        failures.append("%s: the main menu window does not float again: %s" % (run.name, shown.describe()))
    run.end(failures)
    state = mm.saved_state(texts, run.ini)
    if state is None or state[0] & mm.PLACEMENT != mm.FLOATING:
        failures.append("%s: the main menu window's section holds %s, not floating" % (run.name, state))


def main():
    args = winerun.parse_args()
    start.with_main_menu_window()
    host_tools.require("check_options_dialog", *oc.TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "options-dialog")
    texts = mm.Texts(args.source_dir)
    try:
        oc.require_texts(texts, [oc.GENERAL_SECTION, oc.FLAGS_KEY, oc.TAB_NAMES, mm.STATE_SECTION])
    except mm.MissingText as missing:
        print("FAIL: check_options_dialog: %s" % missing)
        return 1
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            saved = oc.run_each(shell, lambda: words_run(shell, args, folder, display, texts, failures), failures)
            if saved:
                oc.run_each(shell, lambda: cancel_run(shell, args, folder, display, texts, saved, failures),
                            failures)
                oc.run_each(shell, lambda: bottom_run(shell, args, folder, display, texts, saved, failures),
                            failures)
        finally:
            shell.close()
    return start.report("check_options_dialog", failures,
                        "the options dialog's pages store exactly their changes, Cancel nothing, and the main "
                        "menu window docks at the bottom and floats again")


if __name__ == "__main__":
    sys.exit(main())
