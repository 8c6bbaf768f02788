"""CORVEX32.exe run from its command line under Wine, as Mandrex and the
shell start it, with its options in CORVEX.INI of the prefix's Windows
directory (the checks that touch that file take turns: RESOURCE_LOCK
corvex_ini).

- A table of runs on hlpgen's fixtures: unquoted and quoted paths with
  blanks, options read and forced, warnings (kept in a report file beside
  the output), a project file that cannot be created (the box names it and
  the run leaves nothing), a file that does not exist,
  a hostile file, Cancel answered Yes (on a help file of many baggage files
  that hlpgen makes for the run), and the German texts, box, progress
  dialog and Cancel question. Each row checks
  the exit code (2 after a conversion, 1 after a fatal error or Cancel), the
  boxes shown, the files in the current directory, that CORVEX.INI is not
  written back after a command-line run, that the run's private temporary
  folder is gone and that nothing was written outside the output directory.
- The progress dialog found by its title with xwininfo while a fatal box
  holds the program (its RTF file cannot be created): a screenshot of the
  display, kept in the build folder, shows the "Prog" bar filled in blue
  from the left to its percentage and the percentage in blue on the white
  part; in a probe the bar set by its own messages (range, position,
  addition, a range of 0) shows the percentage white on the blue fill."""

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

import hlpgen  # noqa: E402
import private_display  # noqa: E402
import sfx_support  # noqa: E402
import winerun  # noqa: E402

EXIT_CONVERTED = 2
EXIT_FAILED = 1
SEVERE = "CorVex Severe Problem"
SEVERE_GERMAN = "CorVex: Schwerwiegendes Problem"
CANCEL_QUESTION = "Do you really want to Cancel the Help-File Conversion"
CANCEL_BUTTON = 2
PROGRESS_TITLE = "Converting "
PROGRESS_TITLE_GERMAN = "Konvertiere "
CANCEL_QUESTION_GERMAN = "Wollen Sie die Konvertierung der Hilfedatei wirklich abbrechen"
ENGLISH = "ENU"  # the prefix's own value
RUN_SECONDS = 120
START_ATTEMPTS = 2
# Enough baggage files that a conversion lasts well beyond the moment its
# progress dialog is found and its Cancel button pressed.
SLOW_BAGGAGE_FILES = 4000

DEFAULTS = None
RECOMPILE = "[Options]\r\nForPrint=0\r\nToc=1\r\nIndex=1\r\nPageLinks=1\r\n"
PRINT = "[Options]\r\nForPrint=1\r\nLocalize=1\r\nSplitRtf=0\r\n"
FIXTURES = os.path.join(HERE, "..", "fixtures", "corvex")


class Prefix:
    """The files of the test prefix this check reads and changes."""

    def __init__(self, build_dir):
        root = os.path.join(build_dir, "wineprefix", "drive_c")
        self.ini = os.path.join(root, "windows", "CORVEX.INI")
        self.temp = os.path.join(root, "users", os.environ.get("USER", "root"), "Temp")
        if not os.path.isdir(self.temp):
            found = [os.path.join(root, "users", u, "Temp") for u in os.listdir(os.path.join(root, "users"))
                     if os.path.isdir(os.path.join(root, "users", u, "Temp")) and u != "Public"]
            self.temp = found[0] if found else self.temp

    def set_ini(self, text):
        for name in os.listdir(os.path.dirname(self.ini)):
            if name.lower() == "corvex.ini":
                os.remove(os.path.join(os.path.dirname(self.ini), name))
        if text is not None:
            with open(self.ini, "w", newline="") as f:
                f.write(text)

    def ini_bytes(self):
        if not os.path.exists(self.ini):
            return None
        with open(self.ini, "rb") as f:
            return f.read()

    def run_folders(self):
        if not os.path.isdir(self.temp):
            return []
        return sorted(n for n in os.listdir(self.temp) if n.lower().startswith("cvx"))


def program(args):
    return winerun.built_program(args, os.path.join("corvex", "CORVEX32.exe"))


def wine_run(args, arguments, cwd, display, timeout=RUN_SECONDS):
    script = os.path.join(args.source_dir, "scripts", "wine-run")
    return subprocess.run([script, args.build_dir] + arguments, cwd=cwd, capture_output=True, timeout=timeout,
                          env=dict(os.environ, DISPLAY=display))


def run_direct(args, display, out, words):
    """Runs the program with its command line made of words joined by
    blanks, unquoted (Wine quotes only a word that holds a blank)."""
    result = wine_run(args, [program(args)] + words, out, display)
    return result.returncode, []


def started_not(log):
    """Whether windrive could not start the program at all: such a run says
    nothing of the program and is repeated once."""
    if not os.path.exists(log):
        return False
    with open(log, "r", encoding="latin-1") as f:
        return f.read().startswith("start-failed")


def run_driven(args, display, out, path, lines):
    """Runs the program under windrive, which puts the path in quotes; the
    exit code and the boxes shown."""
    script = os.path.join(out, "..", "script.txt")
    log = os.path.join(out, "..", "log.txt")
    with open(script, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    windrive = winerun.built_program(args, os.path.join("tests", "windrive.exe"))
    for _attempt in range(START_ATTEMPTS):
        result = wine_run(args, [windrive, "--timeout", str(RUN_SECONDS),
                                 winerun.windows_path(args.build_dir, script),
                                 winerun.windows_path(args.build_dir, log),
                                 winerun.windows_path(args.build_dir, program(args)), path],
                          out, display, timeout=RUN_SECONDS + 60)
        if not started_not(log):
            break
    if not os.path.exists(log):
        return "windrive ended with %d and no log: %r" % (result.returncode, result.stderr[-500:]), []
    boxes, code = [], None
    with open(log, "r", encoding="latin-1") as f:
        for line in f.read().splitlines():
            fields = line.split("\t")
            if fields[0] == "box":
                boxes.append((fields[1], fields[2].replace("\\n", "\n")))
            elif fields[0] == "exit":
                code = int(fields[1])
    if code is None:
        code = "windrive ended with %d, its log without an exit line: %r %r" % (
            result.returncode, open(log, encoding="latin-1").read()[-300:], result.stderr[-300:])
    return code, boxes


def slow_fixture(folder):
    """A help file of many baggage files, made by hlpgen like the checked-in
    fixtures."""
    desc = hlpgen.base_description("slow", "HC31", baggage={"b%04d.dat" % n: b"%d" % n
                                                            for n in range(SLOW_BAGGAGE_FILES)})
    data, _ = hlpgen.build(desc)
    path = os.path.join(folder, "slow.hlp")
    with open(path, "wb") as f:
        f.write(data)
    return path


def rtf_text(out, name):
    with open(os.path.join(out, name), "rb") as f:
        return f.read()


def expect_print(out, base, failures, case):
    written = sorted(os.listdir(out))
    failures.expect(written == [base + ".RTF"], case, "printing wrote %r" % written)
    if written == [base + ".RTF"]:
        rtf = rtf_text(out, base + ".RTF")
        failures.expect(b"{\\header" in rtf, case, "the RTF has no page header")
        failures.expect(b"{\\*\\template " in rtf, case, "Toc and Index are on by default: no template")
        failures.expect(b"\\paperw11906\\paperh16838" in rtf, case, "the page is not A4 (width and height)")


def expect_print_warned(out, base, failures, case):
    """Printing with warnings: they stay readable in the report file beside
    the RTF file."""
    written = sorted(os.listdir(out))
    failures.expect(written == [base + ".LOG", base + ".RTF"], case, "printing with warnings wrote %r" % written)
    if base + ".LOG" in written:
        with open(os.path.join(out, base + ".LOG"), "rb") as f:
            failures.expect(b"Help-File created by HCRTF" in f.read(), case, "the report lacks the warning")


def block_project(out, base):
    os.makedirs(os.path.join(out, base + ".HPJ"))


def expect_blocked(out, base, failures, case):
    """The folder that holds the project's name is all there is: the run
    removed what it wrote before it stopped."""
    failures.expect(os.listdir(out) == [base + ".HPJ"] and not os.listdir(os.path.join(out, base + ".HPJ")), case,
                    "wrote %r" % os.listdir(out))


expect_blocked.prepare = block_project


def expect_recompile(out, base, failures, case):
    written = sorted(os.listdir(out))
    want = sorted([base + ".HPJ", base + ".RTF", "extra.dat"])
    failures.expect(written == want, case, "re-compilation wrote %r" % written)
    if base + ".RTF" in written:
        failures.expect(b"{\\*\\template " not in rtf_text(out, base + ".RTF"), case,
                        "the forcing rule clears Toc, Index and PageLinks: a template is named")


def expect_nothing(out, base, failures, case):
    failures.expect(os.listdir(out) == [], case, "wrote %r" % os.listdir(out))


def expect_cancelled(out, base, failures, case):
    written = os.listdir(out)
    failures.expect(base + ".RTF" not in written and len(written) < SLOW_BAGGAGE_FILES, case,
                    "Cancel should stop the run before its end: %r" % sorted(written)[:5])


INTERNATIONAL = "HKCU\\Control Panel\\International"


def language(args, value):
    """Sets the user's sLanguage, which Wine keeps in the registry for
    WIN.INI's [Intl] section."""
    result = winerun.run_windows_tool(args, "reg", ["add", INTERNATIONAL, "/v", "sLanguage", "/d", value, "/f"])
    if result.returncode != 0:
        raise SystemExit("reg add sLanguage=%s failed: %r" % (value, result.stderr))


def cases(work):
    """(case, fixture, input name, ini, way, expected exit, boxes, check of the output)."""
    slow = slow_fixture(work)
    return [
        ("unquoted path with blanks, defaults (0x644 -> 0x1647)", os.path.join(FIXTURES, "hc31-raw.hlp"),
         "my help.hlp", DEFAULTS, "direct", EXIT_CONVERTED, [], expect_print),
        ("quoted path with blanks, re-compilation forced", os.path.join(FIXTURES, "hc31-raw.hlp"),
         "my help.hlp", RECOMPILE, "driven", EXIT_CONVERTED, [], expect_recompile),
        ("quoted path, printing, a file that gives warnings", os.path.join(FIXTURES, "hcrtf-raw.hlp"),
         "warned.hlp", PRINT, "driven", EXIT_CONVERTED, [], expect_print_warned),
        ("a project file that cannot be created", os.path.join(FIXTURES, "hc31-raw.hlp"), "blocked.hlp", RECOMPILE,
         "driven", EXIT_FAILED, [("ok", SEVERE, "Can't create File blocked.HPJ")], expect_blocked),
        ("a file that does not exist", None, "absent file.hlp", DEFAULTS, "driven", EXIT_FAILED,
         [("ok", SEVERE, "Can't open File ")], expect_nothing),
        ("a file that is no help file", os.path.join(FIXTURES, "hostile-bad-magic.hlp"), "bad.hlp", DEFAULTS,
         "driven", EXIT_FAILED, [("ok", SEVERE, "Magic Number of HLP-File incorrect.")], expect_nothing),
        ("Cancel answered Yes", slow, "slow.hlp", RECOMPILE, "cancel", EXIT_FAILED,
         [("yes", "CorVex", CANCEL_QUESTION)], expect_cancelled),
        ("German texts", None, "absent.hlp", DEFAULTS, "german", EXIT_FAILED,
         [("ok", SEVERE_GERMAN, "Kann Datei W:\\")], expect_nothing),
        ("German progress dialog, Cancel answered Yes", slow, "slow.hlp", RECOMPILE, "german cancel", EXIT_FAILED,
         [("yes", "CorVex", CANCEL_QUESTION_GERMAN)], expect_cancelled),
    ]


def run_case(args, display, prefix, work, row, failures):
    case, fixture, name, ini, way, want_code, want_boxes, check = row
    root = os.path.join(work, "case")
    shutil.rmtree(root, ignore_errors=True)
    inputs = os.path.join(root, "in put")
    out = os.path.join(root, "out")
    os.makedirs(inputs)
    os.makedirs(out)
    hlp = os.path.join(inputs, name)
    if fixture:
        shutil.copyfile(fixture, hlp)
    if hasattr(check, "prepare"):
        check.prepare(out, os.path.splitext(name)[0])
    windows_hlp = winerun.windows_path(args.build_dir, inputs) + "\\" + name
    prefix.set_ini(ini)
    ini_before = prefix.ini_bytes()
    folders_before = prefix.run_folders()
    answers = ["answer %s %s|%s" % (button, title, text) for button, title, text in want_boxes]
    german = way.startswith("german")
    if way.endswith("cancel"):
        title = (PROGRESS_TITLE_GERMAN if german else PROGRESS_TITLE) + windows_hlp
        answers = ["wait " + title, "press %d" % CANCEL_BUTTON] + answers
    if german:
        language(args, "deu")
    try:
        if way == "direct":
            code, boxes = run_direct(args, display, out, windows_hlp.split(" "))
        else:
            code, boxes = run_driven(args, display, out, windows_hlp, answers)
    finally:
        if german:
            language(args, ENGLISH)
    failures.expect(code == want_code, case, "exit code %r, boxes %r" % (code, boxes))
    shown = [(title, text.split("\n")[0][:len(want_text)]) for (title, text), (_, _, want_text)
             in zip(boxes, want_boxes)]
    failures.expect(len(boxes) == len(want_boxes) and shown == [(t, x) for _, t, x in want_boxes], case,
                    "boxes %r, expected %r" % (boxes, want_boxes))
    check(out, os.path.splitext(name)[0], failures, case)
    failures.expect(prefix.ini_bytes() == ini_before, case, "CORVEX.INI was written back after a command-line run")
    failures.expect(prefix.run_folders() == folders_before, case,
                    "temporary folders left: %r" % sorted(set(prefix.run_folders()) - set(folders_before)))
    strays = sorted(set(os.listdir(root)) - {"in put", "out", "script.txt", "log.txt"}) + \
        sorted(set(os.listdir(inputs)) - {name})
    failures.expect(not strays, case, "files outside the output directory: %r" % strays)


def command_line_runs(args, display, work, failures):
    prefix = Prefix(args.build_dir)
    try:
        for row in cases(work):
            run_case(args, display, prefix, work, row, failures)
    finally:
        prefix.set_ini(None)


BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
SCREEN = (1024, 768)
# In a re-compilation run the first pass over the topics (into the null
# device, for the browse groups) ends at 75 % before the RTF file is
# created: the bar stands there when that fails.
LAST_PERCENT = 75
PERCENT_SLACK = 3
SHOW_SECONDS = 60


def top_windows(display):
    """{title: (x, y, width, height)} of the display's top-level windows."""
    listing = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                             env=dict(os.environ, DISPLAY=display), errors="replace").stdout
    found = {}
    for line in listing.splitlines():
        line = line.strip()
        if '"' not in line or "has no name" in line:
            continue
        title = line[line.index('"') + 1:line.index('": (')] if '": (' in line else None
        geometry = line.split()[-2:]
        if title is None or len(geometry) != 2 or "x" not in geometry[0]:
            continue
        size = geometry[0].split("+")[0].split("x")
        at = geometry[1].lstrip("+").split("+")
        found[title] = (int(at[0]), int(at[1]), int(size[0]), int(size[1]))
    return found


def screenshot(display, path):
    """The display's pixels as rows of RGB triples; the picture kept at path."""
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["import", "-window", "root", path], check=True, env=env, timeout=60)
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True,
                         timeout=60).stdout
    width = SCREEN[0]
    return [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(len(raw) // (3 * width))]


def longest_run(row, x0, x1, colour):
    """(start, end) of the longest run of colour in row[x0:x1]."""
    best, start = (0, -1), None
    for x in range(x0, x1 + 1):
        if x < x1 and row[x] == colour:
            start = x if start is None else start
        elif start is not None:
            if x - start > best[1] - best[0] + 1:
                best = (start, x - 1)
            start = None
    return best


def judge_bar(pixels, window, percent, case, failures):
    """The bar: rows whose longest blue run starts at one left edge; the
    fill ends where white begins, the bar where the white ends (or at the
    fill's end when it is full). Checks the fill against percent and that
    the percentage is drawn centred; returns the pixels of the percentage
    (white ones on the fill, blue ones on the white part)."""
    x, y, w, h = window
    rows = []
    for row_y in range(y, min(y + h, len(pixels))):
        start, end = longest_run(pixels[row_y], x, x + w, BLUE)
        if end - start >= 10:
            rows.append((row_y, start, end))
    if not failures.expect(rows, case, "no blue fill inside the dialog at %r" % (window,)):
        return [], []
    left = min(r[1] for r in rows)
    fill_rows = [r for r in rows if r[1] == left]
    fill_end = max(r[2] for r in fill_rows)
    row = pixels[[r for r in fill_rows if r[2] == fill_end][0][0]]
    bar_end = fill_end + 1
    while bar_end < x + w and row[bar_end] == WHITE:
        bar_end += 1
    fraction = 100.0 * (fill_end - left + 1) / (bar_end - left)
    failures.expect(abs(fraction - percent) <= PERCENT_SLACK, case,
                    "the fill covers %.1f %% of the bar, not %d %%" % (fraction, percent))
    text_blue = [px for r in fill_rows for px in range(fill_end + 1, bar_end) if pixels[r[0]][px] == BLUE]
    text_white = [px for r in fill_rows for px in range(left, fill_end + 1) if pixels[r[0]][px] == WHITE]
    failures.expect(text_blue or text_white, case, "no percentage drawn on the bar")
    middle = (left + bar_end) / 2
    failures.expect(all(abs(px - middle) < (bar_end - left) / 4 for px in text_blue + text_white), case,
                    "the percentage is not centred on the bar")
    return text_white, text_blue


def hold_and_judge(display, title, extra_window, shot, percent, case, failures):
    """Waits for the window titled title (and extra_window, when given),
    screenshots the display and judges the bar; the percentage's pixels."""
    deadline = time.monotonic() + SHOW_SECONDS
    wanted = [title] + ([extra_window] if extra_window else [])
    windows = {}
    while time.monotonic() < deadline and not all(w in windows for w in wanted):
        time.sleep(0.2)
        windows = top_windows(display)
    if not failures.expect(all(w in windows for w in wanted), case, "no %r among %r" % (wanted, sorted(windows))):
        return [], []
    time.sleep(0.5)  # every window has painted
    return judge_bar(screenshot(display, shot), windows[title], percent, case, failures)


# The probe's two warnings as the list shows them: values filled in, a text
# cut at its first line end.
PROBE_WARNINGS = ["Phrases Header: Expected Size 0x00000100, found 0x000002FF", "Can't create File first line"]
# (range, position, added, percent shown)
# (range, position, added, percent, where the centred percentage lies)
ON_FILL, ON_WHITE = "fill", "white"
PROBE_BARS = [
    (200, 100, 50, 75, ON_FILL),
    (100, 30, 0, 30, ON_WHITE),
    (0, 5, 0, 100, ON_FILL),  # a range of 0 counts as 1, the position is clamped to it
]


def expect_percentage_place(white, blue, place, case, failures):
    """The percentage is white on the fill and blue on the white part."""
    wanted = (white and not blue) if place == ON_FILL else (blue and not white)
    failures.expect(wanted, case, "the percentage should lie on the %s: %d white and %d blue pixels of it"
                    % (place, len(white), len(blue)))


def probe_bars(args, display, work, failures):
    """The bar set through its own messages in the probe: the percentage is
    white where it lies on the blue fill, blue where it lies on white."""
    probe = winerun.built_program(args, os.path.join("tests", "corvex", "corvex_progress_probe.exe"))
    for bar_range, position, added, percent, place in PROBE_BARS:
        case = "bar of range %d at %d + %d" % (bar_range, position, added)
        cue = os.path.join(work, "probe-cue")
        if os.path.exists(cue):
            os.remove(cue)
        script = os.path.join(args.source_dir, "scripts", "wine-run")
        running = subprocess.Popen([script, args.build_dir, probe, str(bar_range), str(position), str(added),
                                    winerun.windows_path(args.build_dir, cue)],
                                   cwd=work, env=dict(os.environ, DISPLAY=display),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            shot = os.path.join(args.build_dir, "corvex_progress_bar_%d.png" % percent)
            white, blue = hold_and_judge(display, PROGRESS_TITLE + "probe", None, shot, percent, case, failures)
            expect_percentage_place(white, blue, place, case, failures)
        finally:
            open(cue, "w").close()
            try:
                listed = running.communicate(timeout=30)[0].decode("latin-1").splitlines()
            except subprocess.TimeoutExpired:
                running.kill()
                listed = running.communicate()[0].decode("latin-1").splitlines()
        failures.expect(listed == PROBE_WARNINGS, case, "the warnings list holds %r" % listed)


def progress_dialog_shown(args, display, work, failures):
    """A re-compilation whose RTF file cannot be created (a folder holds its
    name): the fatal box holds the program while its progress dialog shows."""
    prefix = Prefix(args.build_dir)
    case = "progress dialog"
    folder = os.path.join(work, "dialog")
    shutil.rmtree(folder, ignore_errors=True)
    out = os.path.join(folder, "out")
    os.makedirs(os.path.join(out, "hc31-raw.RTF"))
    hlp = os.path.join(folder, "hc31-raw.hlp")
    shutil.copyfile(os.path.join(FIXTURES, "hc31-raw.hlp"), hlp)
    title = PROGRESS_TITLE + winerun.windows_path(args.build_dir, hlp)
    prefix.set_ini(RECOMPILE)
    folders_before = prefix.run_folders()
    script = os.path.join(args.source_dir, "scripts", "wine-run")
    running = subprocess.Popen([script, args.build_dir, program(args), winerun.windows_path(args.build_dir, hlp)],
                               cwd=out, env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shot = os.path.join(args.build_dir, "corvex_progress_dialog.png")
        white, blue = hold_and_judge(display, title, SEVERE, shot, LAST_PERCENT, case, failures)
        expect_percentage_place(white, blue, ON_FILL, case, failures)
        # The run's own folder exists under the temporary directory while it
        # runs (the table's rows find it gone at the end).
        failures.expect(len(set(prefix.run_folders()) - set(folders_before)) == 1, case,
                        "no private temporary folder in %s while the program runs" % prefix.temp)
    finally:
        running.kill()
        running.wait()
        prefix.set_ini(None)
        for name in set(prefix.run_folders()) - set(folders_before):
            shutil.rmtree(os.path.join(prefix.temp, name), ignore_errors=True)


def main():
    sfx_support.need_tools("Xvfb", "xwininfo", "import", "convert")
    args = winerun.parse_args()
    work = winerun.scratch_dir(args.build_dir, "corvex_program")
    failures = sfx_support.Failures("corvex_program")
    with private_display.start() as display:
        command_line_runs(args, display, work, failures)
        progress_dialog_shown(args, display, work, failures)
        probe_bars(args, display, work, failures)
    failures.finish()


if __name__ == "__main__":
    main()
