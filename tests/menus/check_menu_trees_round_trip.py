#!/usr/bin/env python3
"""The menu definitions go through the configuration file and come back
unchanged, checked with velwin_rec.exe (Velwin's own start-up under names
of its own) in the shell-desktop prefix on a private display:

- a first start with a configuration that holds no menus writes, when the
  session ends, the default menus: Python's configparser (no
  interpolation, '=' the only delimiter, keys as written, strict, keys
  without value allowed) reads the whole file as code page 1252, every
  section name follows the store's rule (a word, or a word, one blank and
  at most 60 characters), and the definitions' sections hold the six
  built-in menus with their entries;
- a second start reads that file and writes it again byte for byte;
- a file whose six built-in menus carry their German names (code page 1252
  bytes, "Hauptmen\\xfc") starts without a message and is written back with
  the English names;
- a damaged file (an entry's section gone, two menus of one name) shows
  the program's error box once (Return by xdotool answers it, and the start
  then goes on to its end) and keeps the menus: the entry is left out, the
  repeated name gets a number.

Files stay in the build folder (test-scratch/menu-trees-round-trip/)."""

import configparser
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "import"]
ENGLISH = ["Files", "Directories", "Main Menu", "Control Window", "Taskbar", "The 6th Menu"]
GERMAN = ["Dateien", "Verzeichnisse", "Hauptmen\xfc", "Kontrollfenster", "Task-Leiste", "Das 6. Men\xfc"]
MAX_SECTION_TAIL = 60
ERROR_BOX_CLASS = "VEL_ERRORBOX"


def run_once(shell, args, folder, home, name, failures, display=None):
    """One start of velwin_rec on home's configuration, ended with the
    session once it is ready; the configuration it wrote. With a display the
    start is to show the error box once, answered there with Return."""
    transcript = os.path.join(folder, name + "-transcript.txt")
    config = os.path.join(home, "VELWIN.INI")
    # The file's time tells that it was written, also when its bytes stay.
    os.utime(config, (0, 0))
    process = shell.start(os.path.join(home, "velwin_rec.exe"), name=name, env={
        "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, transcript)})
    if display:
        if shell.probe("focused", ERROR_BOX_CLASS, str(start.SETTLE_SECONDS)) != 0:
            failures.append("%s: no error box took the keyboard at start" % name)
        shot = os.path.join(folder, name + "-error-box.png")
        env = dict(os.environ, DISPLAY=display)
        subprocess.run(["import", "-window", "root", shot], check=False, env=env)
        subprocess.run(["xdotool", "key", "Return"], check=True, env=env)
    if not start.wait_for_transcript_word(transcript, process, "ready"):
        failures.append("%s: the start never became ready (a message at start?): %s" %
                        (name, start.transcript_lines(transcript)[-5:]))
    shell.end_session()
    if start.ended_with_session(process) is None:
        failures.append("%s: velwin_rec did not end with the session" % name)
    deadline = time.time() + start.SETTLE_SECONDS
    while os.stat(config).st_mtime == 0 and time.time() < deadline:
        time.sleep(0.1)
    if os.stat(config).st_mtime == 0:
        failures.append("%s: no configuration was written at the end" % name)
    text = start.read(config)
    shutil.copy(config, os.path.join(folder, name + ".ini"))
    return text


def section_name_follows_rule(name):
    if not name or name[0] in "! " or name[-1] == " " or any(ord(c) < 32 for c in name):
        return False
    if " " not in name:
        return True
    tail = name.split(" ", 1)[1]
    return 1 <= len(tail) <= MAX_SECTION_TAIL and tail[0] != " "


def parse(text, what, failures):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=True, allow_no_value=True,
                                       comment_prefixes=(), empty_lines_in_values=False)
    parser.optionxform = str
    try:
        parser.read_string(text, source=what)
    except configparser.Error as error:
        failures.append("%s: configparser refuses the file: %s" % (what, error))
        return None
    bad = [name for name in parser.sections() if not section_name_follows_rule(name)]
    if bad:
        failures.append("%s: section names break the store's rule: %s" % (what, bad))
    return parser


def definitions(parser, what, failures):
    """name -> (masks, entry count) of every stored definition."""
    found = {}
    if not parser.has_section("MenuDefinitions"):
        failures.append("%s: no MenuDefinitions section" % what)
        return found
    count = int(parser["MenuDefinitions"]["Count"])
    for i in range(count):
        section = "MenuDefinition%d" % i
        if not parser.has_section(section):
            failures.append("%s: %s is missing" % (what, section))
            continue
        keys = parser[section]
        masks = [keys["Mask%d" % j] for j in range(int(keys["MitPfad"]))]
        entries = int(keys["Entries"])
        tree = keys["TreeNumber"]
        for e in range(entries):
            entry = "MenuEntry%s %d" % (tree, e)
            if not parser.has_section(entry):
                failures.append("%s: %s of %s is missing" % (what, entry, keys["Name"]))
        found[keys["Name"]] = (masks, entries)
    return found


def check_defaults(parser, failures):
    menus = definitions(parser, "first start", failures)
    for name in ENGLISH:
        if name not in menus:
            failures.append("first start: the built-in menu %s was not written: %s" % (name, sorted(menus)))
    if menus.get("Files", ([], 0))[1] != 12:
        failures.append("first start: Files holds %s, not the root and eleven entries" % (menus.get("Files"),))
    if menus.get("Disk Images", ([], 0))[0] != ["*.IMA", "*.IMG"]:
        failures.append("first start: the disk images' masks are %s" % (menus.get("Disk Images"),))
    taskbar = [s for s in parser.sections() if parser[s].get("Name") == "Command &Prompt"]
    if len(taskbar) != 1 or parser[taskbar[0]].get("!Program") != "%COMSPEC%":
        failures.append("first start: the Taskbar's command prompt entry is not as written: %s" % taskbar)


def to_german(text):
    """The six built-in menus' names swapped to German (code page 1252)."""
    for english, german in zip(ENGLISH, GERMAN):
        text = re.sub(r"^Name=%s\r$" % re.escape(english), "Name=%s\r" % german, text, flags=re.M)
    return text


def check_damaged(shell, args, folder, home, display, first, failures):
    damaged, gone = re.subn(r"\[MenuEntry5 3\]\r\n(?:.+\r\n)*\r\n", "", first)
    damaged, renamed = re.subn(r"^Name=ZIP Archives\r$", "Name=RAR Archives\r", damaged, flags=re.M)
    if gone != 1 or renamed != 1:
        failures.append("the damage could not be made (%d sections, %d names)" % (gone, renamed))
        return
    with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
        f.write(damaged)
    text = run_once(shell, args, folder, home, "damaged", failures, display)
    parsed = parse(text, "damaged start", failures)
    menus = definitions(parsed, "damaged start", failures) if parsed else {}
    if menus.get("Files", ([], 0))[1] != 11:
        failures.append("the damaged Files menu was not kept without its lost entry: %s" % (menus.get("Files"),))
    if "RAR Archives 2" not in menus or "RAR Archives" not in menus or "ZIP Archives" in menus:
        failures.append("the repeated name was not numbered: %s" % sorted(menus))


def main():
    args = winerun.parse_args()
    host_tools.require("check_menu_trees_round_trip", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "menu-trees-round-trip")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    shutil.copy(winerun.built_program(args, start.REC), os.path.join(home, "velwin_rec.exe"))
    config = start.with_save_at_exit(start.run_config_without_saved_windows(args.source_dir))
    if "[MenuDefinitions]" in config:
        raise SystemExit("check_menu_trees_round_trip: make run's configuration already holds menus")
    with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
        f.write(config)
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            first = run_once(shell, args, folder, home, "first", failures)
            parser = parse(first, "first start", failures) if not failures else None
            if parser:
                check_defaults(parser, failures)
            if not failures:
                second = run_once(shell, args, folder, home, "second", failures)
                if second != first:
                    failures.append("the second start wrote another file (see first.ini and second.ini)")
            if not failures:
                german = to_german(first)
                if german.count("Name=Hauptmen\xfc\r") != 1:
                    failures.append("the German names could not be put in")
                with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
                    f.write(german)
                third = run_once(shell, args, folder, home, "german", failures)
                parsed = parse(third, "German start", failures)
                menus = definitions(parsed, "German start", failures) if parsed else {}
                if sorted(menus) != sorted(definitions(parser, "first start", [])):
                    failures.append("the German names did not come back English: %s" % sorted(menus))
                if third != first:
                    failures.append("the German start did not write the English file (see german.ini)")
            if not failures:
                check_damaged(shell, args, folder, home, display, first, failures)
        finally:
            shell.close()
    return start.report("check_menu_trees_round_trip", failures,
                        "the menus are written, read back and written again unchanged")


if __name__ == "__main__":
    sys.exit(main())
