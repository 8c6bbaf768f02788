#!/usr/bin/env python3
"""The shell-hook library's menu requests carried out in the taskbar of the
shell desktop: the driver asks for the verb "properties" on files of the
test drive (T:), as Velwin does, and Wine's property sheet shows in
explorer:

- one file: "Properties for" the file opens; xdotool closes it by its
  button;
- two files of one folder: the sheet opens too;
- a further name or a component of the first item longer than 260
  characters opens nothing, nor does a further name that is not in the
  first item's folder (it is in another): a request behind them opens its
  sheet, and it is the only one.

Screenshots of each step stay in test-scratch/hook-menu/."""

import sys

import hook_session as hs

CHECK = "check_hook_menu"
VERB = "properties"
SHEET = hs.SHEET
TOO_LONG = 300


def close_sheet(desk, driver, name, failures):
    if not hs.close_sheet(desk, driver):
        desk.screenshot(name.replace(" ", "-") + "-not-closed")
        failures.append("%s: the sheet did not close on its button" % name)


def check_opens(desk, driver, name, request, title, failures):
    driver.menu(hs.CSIDL_DRIVES, VERB, request)
    shown = hs.wait_until(lambda: hs.sheets(driver))
    desk.screenshot(name.replace(" ", "-"))
    print(name, "->", shown)
    if not shown:
        failures.append("%s: no property sheet opened" % name)
        return
    if shown != [SHEET + title]:
        failures.append("%s: the sheets %s opened, not %r" % (name, shown, SHEET + title))
    close_sheet(desk, driver, name, failures)


def check_refused(desk, driver, folder, failures):
    refused = [("a further name too long", hs.menu_items(folder + "\\a.txt", "b" * TOO_LONG)),
               ("a component too long", hs.menu_items(folder + "\\" + "c" * TOO_LONG)),
               ("a name of another folder", hs.menu_items(folder + "\\a.txt", "other.txt"))]
    for name, request in refused:
        driver.menu(hs.CSIDL_DRIVES, VERB, request)
    # The request behind them is carried out after them.
    driver.menu(hs.CSIDL_DRIVES, VERB, hs.menu_items(folder + "\\c.txt"))
    shown = hs.wait_until(lambda: hs.sheets(driver))
    desk.screenshot("refused-then-c")
    shown = hs.sheets(driver) if shown else []
    print("refused, then c.txt ->", shown)
    if shown != [SHEET + "c.txt"]:
        failures.append("%s, then c.txt, opened %s, not only c.txt's sheet" % (", ".join(n for n, _ in refused), shown))
    if shown:
        close_sheet(desk, driver, "after the refused", failures)


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-menu") as desk:
        for name in ("hook/a.txt", "hook/b.txt", "hook/c.txt", "elsewhere/other.txt"):
            desk.make_file(name)
        folder = desk.drive_path("hook")
        driver = desk.driver()
        check_opens(desk, driver, "one file", hs.menu_items(folder + "\\a.txt"), "a.txt", failures)
        check_opens(desk, driver, "two files", hs.menu_items(folder + "\\a.txt", "b.txt"), "a.txt", failures)
        check_refused(desk, driver, folder, failures)
        if driver.quit() is None:
            failures.append("the driver did not end")
    return hs.report(CHECK, failures, "the verb opens Wine's property sheets in the taskbar, long names open none")


if __name__ == "__main__":
    sys.exit(main())
