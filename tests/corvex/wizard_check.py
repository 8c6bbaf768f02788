"""CORVEX32's wizard under Wine, started without a command line and driven
through its dialogs' messages by corvex_wizard_driver.exe (which logs what
the wizard shows), with CORVEX.INI of the prefix's Windows directory (the
checks that touch that file take turns: RESOURCE_LOCK corvex_ini).

- Pages and the input check, one run: which controls each page shows (read
  from the controls themselves), Back from page 1 on, the pages passed over
  with printing (4 and 10) and with re-compilation (5 to 9), the Word note
  7238 with Toc alone and without it; an hlpgen file by its name and without
  ".HLP" enables Continue and shows its title, a missing name and a file
  that is no help file keep it disabled and move the focus from Continue to
  Help; a real click on a moved option button sets it, and the bitmap
  buttons show our pictures (sampled pixels). Screenshots of the input page
  and an option page are kept in the build folder.
- Conversions from the wizard: the unchanged wizard without CORVEX.INI
  converts with 0x1607 (TOC and INDEX fields and embedded pictures in the
  RTF), writes the keys in their order with the forced values, and its
  progress dialog stays with "&Ok" and View, which starts the program the
  prefix registers for .RTF with the RTF the run wrote, also for
  "my.help.hlp" and for a path longer than 120 characters; with SplitRtf
  View is disabled; Cancel during a long
  conversion asks string 61 and Yes ends with 1 and writes no options.
- Help (1038), in the pages run on the ready page: the viewer's window
  comes and the viewer (its winhelp trace, as help_files_check.py reads it)
  opens CORVEX.HLP and shows its first topic's text; closing the wizard
  ends the viewer, whose window goes.
- German: sLanguage "deu" gives the German wizard (dialog 7512), whose Help
  opens CORVEXD.HLP with its German first topic in the same way.
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "hlpgen"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "sfx"))

import help_files_check  # noqa: E402
import hlpgen  # noqa: E402
import private_display  # noqa: E402
import program_check  # noqa: E402
import sfx_support  # noqa: E402
import winerun  # noqa: E402
import winhlp32_check  # noqa: E402

CONVERTED, FAILED = program_check.EXIT_CONVERTED, program_check.EXIT_FAILED

RUN_SECONDS = 240
FIXTURES = os.path.join(HERE, "..", "fixtures", "corvex")
NOT_HELP_TEXT = b"This text file only carries a help file's extension.\r\n"
SLOW_TOPICS = 2000

CONTINUE, BACK, HELP, CLOSE, OK, YES = 7102, 7101, 1038, 2, 1, 6
FILE_NAME, TITLE_SHOWN, VIEW, WORD_NOTE = 1152, 7901, 7106, 7238
FOR_PRINT, RECOMPILE, SPLIT_RTF = 7202, 7203, 7402
NO_PAGE_BREAK, PAGE_BREAK = 7501, 7502
NO_INDEX, TOC, NO_TOC = 7412, 7421, 7422
STATIC = 65535  # the labels without an id

# The controls each group brings (0: the template's file selection, k: the
# page dialog 7000 + k); an option with a picture has a bitmap button of
# its own id beside its radio button.
GROUPS = {
    0: [OK, 1088, 1089, 1090, 1091, 1120, 1121, 1136, 1137, FILE_NAME, 7201, TITLE_SHOWN, 8005, STATIC],
    1: [6001, 7105, 7201],
    2: [7201, FOR_PRINT, FOR_PRINT, RECOMPILE, RECOMPILE, STATIC],
    3: [7201, 7401, SPLIT_RTF, STATIC],
    4: [7201, 7301, 7302, STATIC],
    5: [7201, NO_PAGE_BREAK, NO_PAGE_BREAK, PAGE_BREAK, PAGE_BREAK, STATIC],
    6: [7201, 7411, 7411, NO_INDEX, STATIC],
    7: [7201, TOC, TOC, NO_TOC, STATIC],
    8: [7201, 7601, 7602, STATIC],
    9: [7201, 7701, 7701, 7702, 7707, 7707, STATIC],
    10: [7201, WORD_NOTE, STATIC],
    11: [7201, 7811, 7812, STATIC],
}
PAGE_GROUP = [1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10]
# The buttons of 0x647 with EwSupport cleared: printing, BMP and WMF, one
# RTF file, no page breaks, index, TOC, the control sequence, no jumps,
# normal output.
DEFAULT_BUTTONS = [7202, 7302, 7401, 7411, 7421, 7501, 7601, 7702, 7812]
# 0x1607 written back in the table's order.
WRITTEN_DEFAULTS = [("ForPrint", "1"), ("NoShg", "1"), ("SplitRtf", "0"), ("PageBreak", "0"), ("EwSupport", "0"),
                    ("Jumps", "0"), ("PageLinks", "0"), ("Index", "1"), ("Toc", "1"), ("Localize", "0")]
CANCEL_QUESTION = "Do you really want to Cancel the Help-File Conversion"
# The option buttons' texts as the system has them, misspellings and all.
QUOTED_BUTTONS = {
    7202: "Prepare for printing.", 7203: "Prepare for re-compilationn.", 7302: "Create BMP and WMF files",
    7301: "Create SHG files", 7402: "Split output into several Files", 7401: "Create only one RTF-File",
    7502: "Create Page brakes", 7501: "Do not create Page breaks", 7602: "Create a 'Snapshot'",
    7601: "Create the {ewx} Control Sequence only.", 7701: "Create a view about the way visible in WinHelp",
    7707: "Create page referendes", 7702: "Don't show Jumps", 7411: "Create Index", 7412: "Don't creare Index",
    7421: "Create TOC", 7422: "Don't create TOC", 7811: "Use Localization tool.", 7812: "Create normal output File.",
}
GERMAN_CONTINUE = "&Weiter >"
GERMAN_CAPTION = "CorVex - Hilfedatei-Konverter"

# The class of the help viewer's main window, which WinHelp looks for.
VIEWER_CLASS = "MS_WINHELP"
TRACE_SECONDS = 60

RTF_KEY = r"HKCR\.rtf"
RECORDER_CLASS = r"HKCR\CorvexCheckViewer"


def visible_of(page, word_note=True):
    ids = [i for i in GROUPS[PAGE_GROUP[page]] if word_note or i != WORD_NOTE]
    return ",".join(str(i) for i in sorted(ids))


class Script:
    """The driver's steps and, for every state it logs, what the wizard
    should show."""

    def __init__(self):
        self.lines = []
        self.expected = {}

    def add(self, *lines):
        self.lines.extend(lines)

    def state(self, label, **fields):
        self.lines.append("state " + label)
        self.expected[label] = fields

    def page(self, label, page, word_note=True, **fields):
        self.state(label, visible=visible_of(page, word_note), back="1" if page >= 1 else "0", **fields)


# What Xlib prints when it ends a Wine process over an X protocol error.
X_PROTOCOL_ERROR = b"X Error of failed request"
X_ERROR_ATTEMPTS = 3


def drive(args, display, cwd, script, cues=None):
    """Runs the program under the driver in cwd; the log as lists of fields.
    cues maps a cue's name to what the check does while the driver waits.
    Wine's winhelp trace of the run (the help viewer's) goes to
    trace.txt in cwd. Wine's X driver here now and then ends the program
    over an X protocol error (seen: BadWindow on unmapping a window, between
    the wizard's end and the progress dialog): such a run says nothing of the
    program, is printed and run again, up to three times in all."""
    for _attempt in range(X_ERROR_ATTEMPTS):
        entries = drive_once(args, display, cwd, script, cues)
        with open(os.path.join(cwd, "trace.txt"), "rb") as f:
            trace = f.read()
        if X_PROTOCOL_ERROR not in trace:
            break
        print("Wine's X driver ended the program; the run is repeated:\n%s"
              % trace[trace.index(X_PROTOCOL_ERROR):][:400].decode("latin-1"))
    return entries


def drive_once(args, display, cwd, script, cues):
    for name in os.listdir(cwd):
        if name.endswith((".reached", ".done")) or name in ("script.txt", "log.txt", "trace.txt"):
            os.remove(os.path.join(cwd, name))
    with open(os.path.join(cwd, "script.txt"), "w", newline="\r\n") as f:
        f.write("\n".join(script.lines) + "\n")
    log = os.path.join(cwd, "log.txt")
    driver = winerun.built_program(args, os.path.join("tests", "corvex", "corvex_wizard_driver.exe"))
    with open(os.path.join(cwd, "trace.txt"), "wb") as trace:
        running = subprocess.Popen([os.path.join(args.source_dir, "scripts", "wine-run"), args.build_dir, driver,
                                    winerun.windows_path(args.build_dir, os.path.join(cwd, "script.txt")),
                                    winerun.windows_path(args.build_dir, log), program_check.program(args)],
                                   cwd=cwd, env=dict(os.environ, DISPLAY=display, WINEDEBUG="trace+winhelp"),
                                   stdout=subprocess.DEVNULL, stderr=trace)
    pending = dict(cues or {})
    try:
        while running.poll() is None:
            for name in [n for n in pending if os.path.exists(os.path.join(cwd, n + ".reached"))]:
                pending.pop(name)(read_log(log))
                open(os.path.join(cwd, name + ".done"), "w").close()
            try:
                running.wait(timeout=0.1 if pending else RUN_SECONDS)
            except subprocess.TimeoutExpired:
                if not pending:
                    raise
    finally:
        if running.poll() is None:
            running.kill()
            running.wait()
    return read_log(log)


def read_log(log):
    if not os.path.exists(log):
        return []
    with open(log, "r", encoding="latin-1") as f:
        return [line.split("\t") for line in f.read().splitlines()]


def exit_code(entries):
    codes = [int(e[1]) for e in entries if e[0] == "exit"]
    return codes[0] if codes else "no exit line in %r" % entries[-3:]


def judge_states(entries, script, case, failures):
    seen = {}
    for entry in entries:
        if entry[0] == "state":
            seen[entry[1]] = dict(field.split("=", 1) for field in entry[2:])
    for label, fields in script.expected.items():
        if not failures.expect(label in seen, case, "no state logged for %r: %r" % (label, entries[-2:])):
            continue
        for key, want in fields.items():
            failures.expect(seen[label].get(key) == str(want), case,
                            "%s: %s is %r, expected %r" % (label, key, seen[label].get(key), want))


def texts(entries):
    return [(int(e[1]), e[2] if len(e) > 2 else "") for e in entries if e[0] == "text"]


def screenshot(display, path):
    subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=display),
                   timeout=60)


def logged_point(entries, control, index=0):
    """The screen point the driver logged for the control (its index-th of
    that id), or None."""
    for e in entries:
        if e[0] == "where" and e[1:3] == [str(control), str(index)]:
            return int(e[3]), int(e[4])
    return None


def click(display, point):
    """A real mouse click."""
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"], check=True,
                   env=dict(os.environ, DISPLAY=display), timeout=30)


# The page-break picture crosses its left page with a red line; the picture
# without page breaks has none.
BREAK_RED = (192, 0, 0)
PICTURE_REACH = (20, 4)  # pixels left and up or down of the button's middle


def has_red(pixels, middle):
    x0, y0 = middle
    return any(pixels[y][x] == BREAK_RED for y in range(y0 - PICTURE_REACH[1], y0 + PICTURE_REACH[1] + 1)
               for x in range(x0 - PICTURE_REACH[0], x0))


def judge_option_page(args, display, entries, case, failures):
    """The option page's screenshot (kept): the bitmap buttons show our
    pictures; then a real click on the page-break radio button."""
    pixels = program_check.screenshot(display, os.path.join(args.build_dir, "corvex_wizard_option_page.png"))
    with_breaks, without = logged_point(entries, PAGE_BREAK, 1), logged_point(entries, NO_PAGE_BREAK, 1)
    if failures.expect(with_breaks and without, case, "no bitmap buttons logged: %r" % entries[-3:]):
        failures.expect(has_red(pixels, with_breaks), case, "the page-break button shows no red break line")
        failures.expect(not has_red(pixels, without), case, "the button without page breaks shows a break line")
    radio = logged_point(entries, PAGE_BREAK)
    if failures.expect(radio, case, "the page-break radio button was not logged"):
        click(display, radio)


def help_steps(s):
    """Help, then Close: the viewer's window comes, the check reads the
    viewer's trace (cue help), the driver logs the viewer's caption, the
    closed wizard ends the viewer."""
    s.add("press %d" % HELP, "window " + VIEWER_CLASS, "cue help", "window " + VIEWER_CLASS, "press %d" % CLOSE,
          "nowindow " + VIEWER_CLASS)


class HelpShown:
    """The cue help: waits until the viewer's trace shows that it opened
    the help file and drew its first topic's text."""

    def __init__(self, args, cwd, name, case, failures):
        _, expected = help_files_check.expectation(args, name)
        self.wanted = ('\\\\%s.HLP"' % name, 'Got text: "%s' % winhlp32_check.first_topic_runs(expected)[0][:40])
        self.title = expected["title"]
        self.trace = os.path.join(cwd, "trace.txt")
        self.case, self.failures = case, failures

    def text(self):
        with open(self.trace, "rb") as f:
            return f.read().decode("latin-1")

    def __call__(self, entries):
        deadline = time.monotonic() + TRACE_SECONDS
        while not all(want in self.text() for want in self.wanted) and time.monotonic() < deadline:
            time.sleep(0.1)
        missing = [want for want in self.wanted if want not in self.text()]
        self.failures.expect(not missing, self.case, "Help: the viewer's trace (%s) lacks %r" % (self.trace, missing))

    def judge(self, entries):
        captions = [e[2] for e in entries if e[0] == "window" and len(e) > 2]
        self.failures.expect(captions and (captions[-1] == help_files_check.VIEWER_CAPTION or
                                           captions[-1].startswith(self.title)), self.case,
                             "Help: the viewer's captions are %r: %r" % (captions, entries[-3:]))
        self.failures.expect(["nowindow", VIEWER_CLASS] in entries, self.case,
                             "Help: the viewer's window stayed after Close: %r" % entries[-3:])


def pages_script():
    s = Script()
    s.add("wait %d %d" % (CONTINUE, FILE_NAME))
    s.page("welcome", 0, checked=",".join(str(i) for i in DEFAULT_BUTTONS), **{"continue": 1})
    s.add(*["read %d" % button for button in QUOTED_BUTTONS])
    # Continue takes the focus and is disabled under it on the input page,
    # whose name field holds the filter's pattern.
    s.add("press %d" % CONTINUE)
    s.page("input empty", 1, focus=HELP, default=BACK, **{"continue": 0})
    s.add("set %d hc31-raw.hlp" % FILE_NAME, "read %d" % TITLE_SHOWN)
    s.page("input with .HLP", 1, default=CONTINUE, **{"continue": 1})
    s.add("set %d hc31-raw" % FILE_NAME, "read %d" % TITLE_SHOWN, "cue input")
    s.page("input without .HLP", 1, **{"continue": 1})
    s.add("press %d" % BACK, "press %d" % CONTINUE, "set %d absent.hlp" % FILE_NAME, "read %d" % TITLE_SHOWN)
    s.page("missing file", 1, focus=HELP, default=BACK, **{"continue": 0})
    s.add("set %d nothelp.hlp" % FILE_NAME, "read %d" % TITLE_SHOWN)
    s.page("no help file", 1, **{"continue": 0})
    s.add("set %d hc31-raw" % FILE_NAME)
    # Printing: pages 4 and 10 are passed over, both ways.
    for page in (2, 3, 5, 6, 7, 8, 9, 11):
        s.add("press %d" % CONTINUE)
        s.page("printing forward to %d" % page, page)
        if page == 5:
            s.add("where %d" % PAGE_BREAK, "where %d 1" % PAGE_BREAK, "where %d 1" % NO_PAGE_BREAK, "cue option",
                  "waitchecked %d" % PAGE_BREAK)
            s.state("clicked", checked="7202,7302,7401,7411,7421,7502,7601,7702,7812", focus=PAGE_BREAK)
            s.add("press %d" % NO_PAGE_BREAK)
    for page in (9, 8, 7, 6, 5, 3, 2, 1, 0):
        s.add("press %d" % BACK)
        s.page("printing back to %d" % page, page)
    s.add("press %d" % BACK)
    # Re-compilation: pages 5 to 9 are passed over; Toc and Index are off.
    s.add("press %d" % CONTINUE, "press %d" % CONTINUE, "press %d" % RECOMPILE)
    for page in (3, 4, 10, 11):
        s.add("press %d" % CONTINUE)
        s.page("re-compilation forward to %d" % page, page, word_note=False)
    for page in (10, 4, 3, 2):
        s.add("press %d" % BACK)
        s.page("re-compilation back to %d" % page, page)
    # The Word note with Toc alone, then with neither Toc nor Index.
    s.add("press %d" % FOR_PRINT)
    for _ in (3, 5, 6):
        s.add("press %d" % CONTINUE)
    s.add("press %d" % NO_INDEX)
    s.add("press %d" % CONTINUE)
    s.add("press %d" % NO_TOC)
    for _ in (8, 9, 11):
        s.add("press %d" % CONTINUE)
    s.page("ready without Toc and Index", 11, word_note=False)
    for _ in (9, 8, 7):
        s.add("press %d" % BACK)
    s.add("press %d" % TOC)
    for _ in (8, 9, 11):
        s.add("press %d" % CONTINUE)
    s.page("ready with Toc alone", 11)
    help_steps(s)
    return s


def pages_and_input(args, display, work, prefix, failures):
    case = "pages and input check"
    folder = os.path.join(work, "pages")
    os.makedirs(folder)
    shutil.copyfile(os.path.join(FIXTURES, "hc31-raw.hlp"), os.path.join(folder, "hc31-raw.hlp"))
    with open(os.path.join(folder, "nothelp.hlp"), "wb") as f:
        f.write(NOT_HELP_TEXT)
    prefix.set_ini(None)
    script = pages_script()
    cues = {
        "input": lambda entries: screenshot(display, os.path.join(args.build_dir, "corvex_wizard_input_page.png")),
        "option": lambda entries: judge_option_page(args, display, entries, case, failures),
        "help": HelpShown(args, folder, "CORVEX", case, failures),
    }
    entries = drive(args, display, folder, script, cues)
    cues["help"].judge(entries)
    judge_states(entries, script, case, failures)
    title = "Fixture hc31-raw"
    shown = [text for control, text in texts(entries) if control == TITLE_SHOWN]
    failures.expect(shown == [title, title, "", ""], case, "titles shown: %r" % shown)
    buttons = {control: text for control, text in texts(entries) if control in QUOTED_BUTTONS}
    failures.expect(buttons == QUOTED_BUTTONS, case, "button texts %r" % sorted(set(buttons.items()) -
                                                                            set(QUOTED_BUTTONS.items())))
    failures.expect(["disabled", str(BACK)] in entries, case, "Back was not disabled on the welcome page")
    failures.expect(exit_code(entries) == CONVERTED, case, "exit code %r after Close" % exit_code(entries))
    failures.expect(prefix.ini_bytes() is None, case, "the closed wizard wrote CORVEX.INI")


def register_recorder(args, record):
    """Makes the recorder the program that opens .RTF files; the old
    association's value, for restore_rtf."""
    recorder = winerun.built_program(args, os.path.join("tests", "corvex", "corvex_view_recorder.exe"))
    old = winerun.run_windows_tool(args, "reg", ["query", RTF_KEY, "/ve"])
    command = '"%s" "%s" "%%1"' % (recorder, winerun.windows_path(args.build_dir, record))
    for key, value in ((RTF_KEY, "CorvexCheckViewer"), (RECORDER_CLASS + r"\shell\open\command", command)):
        result = winerun.run_windows_tool(args, "reg", ["add", key, "/ve", "/d", value, "/f"])
        if result.returncode != 0:
            raise SystemExit("reg add %s failed: %r" % (key, result.stderr))
    lines = [line.split("REG_SZ") for line in old.stdout.decode("latin-1").splitlines() if "REG_SZ" in line]
    return lines[0][1].strip() if old.returncode == 0 and lines else None


def restore_rtf(args, old):
    winerun.run_windows_tool(args, "reg", ["delete", RECORDER_CLASS, "/f"])
    if old is None:
        winerun.run_windows_tool(args, "reg", ["delete", RTF_KEY, "/f"])
    else:
        winerun.run_windows_tool(args, "reg", ["add", RTF_KEY, "/ve", "/d", old, "/f"])


def to_ready_page(s, name, pages=(2, 3, 5, 6, 7, 8, 9, 11)):
    s.add("wait %d %d" % (CONTINUE, FILE_NAME), "press %d" % CONTINUE, "set %d %s" % (FILE_NAME, name))
    for _ in pages:
        s.add("press %d" % CONTINUE)


def ini_keys(prefix):
    data = prefix.ini_bytes() or b""
    return [tuple(line.split("=", 1)) for line in data.decode("latin-1").splitlines() if "=" in line]


def rtf_traits(path):
    with open(path, "rb") as f:
        rtf = f.read()
    return {"TOC": b"TOC " in rtf, "INDEX": b"INDEX " in rtf, "picture": b"\\pict" in rtf}


# (input name, folder of the input below the output folder, CORVEX.INI,
# SplitRtf): "my.help.hlp" names its RTF file by its last extension; a path
# longer than the 120 characters the dialog once had room for.
CONVERSIONS = [
    ("my.help.hlp", "", None, False),
    ("long.hlp", "d" * 96, None, False),
    ("plain.hlp", "", "[Options]\r\nSplitRtf=1\r\n", True),
]


def conversions(args, display, work, prefix, failures):
    """Each row: a conversion from the wizard; the kept progress dialog."""
    folder = os.path.join(work, "convert")
    record = os.path.join(folder, "recorded.txt")
    os.makedirs(folder)
    old = register_recorder(args, record)
    try:
        for name, below, ini, split in CONVERSIONS:
            case = "wizard conversion of %s%s" % (name, " split" if split else "")
            shutil.rmtree(folder)
            os.makedirs(os.path.join(folder, below))
            shutil.copyfile(os.path.join(FIXTURES, "hc31-pictures.hlp"), os.path.join(folder, below, name))
            typed = winerun.windows_path(args.build_dir, os.path.join(folder, below, name)) if below else name
            prefix.set_ini(ini)
            s = Script()
            to_ready_page(s, typed)
            s.add("press %d" % CONTINUE, "wait %d %d" % (OK, VIEW), "read %d" % OK, "enabled %d" % VIEW)
            if not split:
                s.add("press %d" % VIEW, "waitfile %s" % winerun.windows_path(args.build_dir, record))
            s.add("press %d" % OK)
            entries = drive(args, display, folder, s)
            failures.expect(exit_code(entries) == CONVERTED, case, "exit code %r" % exit_code(entries))
            failures.expect(texts(entries) == [(OK, "&Ok")], case, "the kept button reads %r" % texts(entries))
            failures.expect(["enabled", str(VIEW), "0" if split else "1"] in entries, case,
                            "View %s" % ("enabled with SplitRtf" if split else "disabled"))
            written = ini_keys(prefix)
            if split:
                failures.expect(("SplitRtf", "1") in written, case, "SplitRtf not written back: %r" % written)
                continue
            failures.expect(written == WRITTEN_DEFAULTS, case, "CORVEX.INI holds %r" % written)
            rtf_name = os.path.splitext(name)[0] + ".RTF"
            # The dialog makes the chosen file's folder the current one,
            # where the output goes.
            rtf = os.path.join(folder, below, rtf_name)
            if failures.expect(os.path.exists(rtf), case, "no %s beside the input" % rtf_name):
                traits = rtf_traits(rtf)
                failures.expect(all(traits.values()), case, "0x1607 should give TOC, INDEX and pictures: %r" % traits)
            if failures.expect(os.path.exists(record), case, "View started no program for .RTF"):
                with open(record, "r", encoding="latin-1") as f:
                    line = f.read().rstrip().rstrip('"').lower()
                failures.expect(line.endswith("\\" + rtf_name.lower()), case,
                                "View opened %r, not %s" % (line, rtf_name))
    finally:
        restore_rtf(args, old)
        prefix.set_ini(None)


def cancel(args, display, work, prefix, failures):
    case = "Cancel of a long conversion"
    folder = os.path.join(work, "cancel")
    os.makedirs(folder)
    desc = hlpgen.base_description("slow", "HC31", topics=hlpgen.sample_topics(SLOW_TOPICS, long_text=4),
                                   browse=[[0, 1, 2]])
    data, _ = hlpgen.build(desc)
    with open(os.path.join(folder, "slow.hlp"), "wb") as f:
        f.write(data)
    prefix.set_ini(None)
    s = Script()
    to_ready_page(s, "slow.hlp")
    s.add("press %d" % CONTINUE, "wait %d %d" % (CLOSE, VIEW), "post %d" % CLOSE, "waitbox " + CANCEL_QUESTION,
          "post %d" % YES)
    entries = drive(args, display, folder, s)
    failures.expect(exit_code(entries) == FAILED, case, "exit code %r: %r" % (exit_code(entries), entries))
    failures.expect(prefix.ini_bytes() is None, case, "a cancelled conversion wrote CORVEX.INI")


def german(args, display, work, prefix, failures):
    case = "German wizard"
    folder = os.path.join(work, "german")
    os.makedirs(folder)
    prefix.set_ini(None)
    s = Script()
    s.add("wait %d %d" % (CONTINUE, FILE_NAME), "caption", "read %d" % CONTINUE)
    help_steps(s)
    shown = HelpShown(args, folder, "CORVEXD", case, failures)
    program_check.language(args, "deu")
    try:
        entries = drive(args, display, folder, s, {"help": shown})
    finally:
        program_check.language(args, program_check.ENGLISH)
    shown.judge(entries)
    failures.expect(texts(entries) == [(CONTINUE, GERMAN_CONTINUE)], case, "Continue reads %r" % texts(entries))
    failures.expect(["caption", GERMAN_CAPTION] in entries, case, "the caption is not %r: %r" % (GERMAN_CAPTION, entries))
    failures.expect(exit_code(entries) == CONVERTED, case, "exit code %r" % exit_code(entries))


def main():
    sfx_support.need_tools("Xvfb", "xdotool", "import")
    args = winerun.parse_args()
    work = winerun.scratch_dir(args.build_dir, "corvex_wizard")
    failures = sfx_support.Failures("corvex_wizard")
    prefix = program_check.Prefix(args.build_dir)
    with private_display.start() as display:
        try:
            pages_and_input(args, display, work, prefix, failures)
            conversions(args, display, work, prefix, failures)
            cancel(args, display, work, prefix, failures)
            german(args, display, work, prefix, failures)
        finally:
            prefix.set_ini(None)
    failures.finish()


if __name__ == "__main__":
    main()
