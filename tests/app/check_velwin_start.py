"""Velwin.exe starts and ends, as a user runs it, in the shell-desktop
prefix: the taskbar is visible; Wine's `wineboot --end-session` ends it only
after its configuration is written; the saved-window sections of the last
run are taken at start and are gone from the file written at the end; the
restart of a Velwin that lives in a directory named with a blank and '&'
comes back with the same configuration and writes it to the same place.
With velwin_rec.exe (Velwin's start-up under names of its own, recording
what it hands on): saved-window sections of every type are passed on in name
order and reach the opener of their type as they were saved; a
second process's open-directory, view and edit options (paths with blanks,
'&', '^' and '%') reach the first instance exactly and its command runner as
the Commands they stand for, its configuration option
changes nothing there, and a faulty option shows its box in the second
while the rest is still handed over. Told it runs on Windows 95, Velwin
binds VELWIN95.DLL from beside it and runs; without the library it reports
"Cannot load VELWIN95.DLL!" and opens no window.

Logs and files stay in the build folder (test-scratch/velwin-start/)."""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402

PROBE = "tests/app/app_window_probe.exe"
REC = "tests/app/velwin_rec.exe"
REC_CLASS = "VEL_MAIN_rec"
REC_TITLE = "Velmora rec"
MAIN_CLASS = "VEL_MAIN"
MAIN_TITLE = "Velmora"
EXIT_REQUEST = "0x502"
RESTART_FLAG = "2"
SAVE_AT_EXIT = 0x100
SETTLE_SECONDS = 60

# Sections of every saved-window type, as the end sequence writes them.
SAVED_WINDOWS = "".join(
    "[Window %d]\r\nType=%d\r\n\r\n" % (10000 + n, n) for n in range(1, 11))
MARKER = "[Marker Kept]\r\nValue=1\r\n\r\n"

def with_main_menu_window():
    """velwin_rec makes its real main menu window from here on (the other
    checks run it without one)."""
    os.environ["VELWIN_REC_MAIN_MENU_WINDOW"] = "1"


class Shell:
    """Runs programs in the shell-desktop prefix."""

    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.prefix = os.path.join(args.build_dir, "wineprefix-shell")
        if not os.path.isdir(os.path.join(self.prefix, "dosdevices")):
            raise SystemExit("the shell-desktop prefix is missing: %s" % self.prefix)
        self.env = dict(os.environ, WINEPREFIX=self.prefix)
        self.wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
        self.outputs = []

    def start(self, program, arguments=(), name="program", env=None):
        output = open(os.path.join(self.folder, name + "-output.txt"), "ab")
        self.outputs.append(output)
        return subprocess.Popen([self.wine_run, self.args.build_dir, program] + list(arguments),
                                stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                env=dict(self.env, **(env or {})))

    def run(self, program, arguments=(), timeout=SETTLE_SECONDS * 2):
        return wait_exit(self.start(program, arguments, os.path.basename(program)), timeout)

    def probe(self, *arguments):
        return self.run(winerun.built_program(self.args, PROBE), arguments)

    def probe_output(self, *arguments, timeout=SETTLE_SECONDS):
        """The probe's exit code and what it printed."""
        process = subprocess.run([self.wine_run, self.args.build_dir, winerun.built_program(self.args, PROBE)] +
                                 list(arguments), stdin=subprocess.DEVNULL, capture_output=True, env=self.env,
                                 timeout=timeout)
        return process.returncode, process.stdout.decode("latin-1").strip()

    def taskbar(self):
        out = os.path.join(self.folder, "taskbar.txt")
        process = subprocess.run([self.wine_run, self.args.build_dir, winerun.built_program(self.args, PROBE),
                                  "taskbar"], stdin=subprocess.DEVNULL, capture_output=True, env=self.env,
                                 timeout=SETTLE_SECONDS)
        with open(out, "wb") as f:
            f.write(process.stdout)
        return process.stdout.decode("latin-1").split()

    def end_session(self):
        return self.run("wineboot", ["--end-session"])

    def close(self):
        """Ends the prefix's desktop too: left running for a few seconds it
        would keep the display's focus from the next window check."""
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=self.env, check=False)
        # The killed server goes on for a moment: the next check's first
        # program would reach it while it ends and fail to start.
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=self.env, check=False, timeout=120)
        for output in self.outputs:
            output.close()


class OnDisplay:
    """xdotool steps and numbered root screenshots on a check's private
    display; the user keeps display, folder and shots (counted from 0)."""

    def xdo(self, *steps):
        subprocess.run(["xdotool"] + [str(step) for step in steps], check=True,
                       env=dict(os.environ, DISPLAY=self.display))

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.shots, what))
        subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=self.display))
        return path


def screenshot(args, folder, name):
    """Keeps the root window's picture of a failure in the build folder."""
    path = os.path.join(folder, name + ".png")
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
    subprocess.run(["convert", "xwd:-", path], input=xwd.stdout, check=False)


def wait_exit(process, seconds=SETTLE_SECONDS):
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def ended_with_session(process):
    """Once the program has answered the end-session query (its very last
    step, after the configuration is written) the system may end it at
    once: whether it is gone counts, not its exit code."""
    return wait_exit(process)


def read(path):
    try:
        with open(path, encoding="latin-1", newline="") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def transcript_lines(path):
    """A velwin_rec transcript's lines without their process ids."""
    rows = [line.rstrip().split(" ", 1) for line in read(path).splitlines()]
    return [r[1] for r in rows if len(r) == 2]


def wait_for_transcript_word(path, process, word, seconds=SETTLE_SECONDS):
    """Whether a line starting with the word comes before the time is up
    or the process ends."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if any(line.split(" ")[0] == word for line in transcript_lines(path)):
            return True
        if process.poll() is not None:
            return False
        time.sleep(0.2)
    return False


def report(check, failures, passed):
    """Prints the failures, or what passed; the check's exit code."""
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("%s: %s" % (check, passed))
    return 1 if failures else 0


def with_save_at_exit(text):
    def turn_on(match):
        return "Flags=%d" % (int(match.group(1)) | SAVE_AT_EXIT)
    return re.sub(r"Flags=(-?\d+)", turn_on, text, count=1)


# Settings word 0, bits 24-25: the default window type's code; 2 names the
# directory window.
DEFAULT_TYPE_MASK, DIRECTORY_WINDOW_CODE = 3 << 24, 2 << 24
# The window types of a Show Directory command.
DIRECTORY_WINDOW, TREE_DIRECTORY_WINDOW = 1, 5


def run_config_without_saved_windows(source_dir):
    """make run's configuration (CRLF lines) without its saved windows,
    which are on its demo drive that a check's prefix need not have, and
    with the directory window as the default window type and the type of
    its directory commands: the checks of directory windows open theirs
    through the taskbar and the menus, which open windows of those types
    (make run keeps the product's, the tree with directory)."""
    with open(os.path.join(source_dir, "scripts", "run-velwin.ini"), encoding="latin-1", newline="") as f:
        text = f.read().replace("\r\n", "\n")
    text = re.sub(r"^Flags=(\s*)(-?\d+)",
                  lambda m: "Flags=%s%d" % (m.group(1), (int(m.group(2)) & ~DEFAULT_TYPE_MASK) | DIRECTORY_WINDOW_CODE),
                  text, count=1, flags=re.M)
    text = re.sub(r"^Type=%d$" % TREE_DIRECTORY_WINDOW, "Type=%d" % DIRECTORY_WINDOW, text, flags=re.M)
    return re.sub(r"^\[Window \d+\]\n(?:.+\n)*\n", "", text, flags=re.M).replace("\n", "\r\n")


def with_sections(text, added):
    """The configuration with sections added; the reader wants every
    section in name order."""
    blocks = [b + "\r\n\r\n" for b in (text + added).split("\r\n\r\n") if b.strip()]
    return "".join(sorted(blocks, key=lambda b: b[:b.index("]")].upper()))


def start_velwin(shell, program, failures, what):
    process = shell.start(program, name="velwin")
    if shell.probe("wait", MAIN_CLASS, MAIN_TITLE, str(SETTLE_SECONDS)) != 0:
        failures.append("%s: Velwin's main window never came" % what)
    # The session's end is answered by the end-session window, the last
    # thing the user interface makes; the steps after it (the saved windows,
    # the command line) are done once the main window's thread takes
    # messages in its input loop.
    if shell.probe("wait", "VEL_ENDSESSION", "V.E.L.", str(SETTLE_SECONDS)) != 0:
        failures.append("%s: Velwin's end-session window never came" % what)
    if shell.probe("answers", MAIN_CLASS, MAIN_TITLE, str(SETTLE_SECONDS)) != 0:
        failures.append("%s: Velwin's main window never took a message" % what)
    return process


def check_first_start(shell, program, config, failures):
    velwin = start_velwin(shell, program, failures, "first start")
    bar = shell.taskbar()
    if len(bar) != 5 or bar[1:] != ["748", "1024", "768", "1"]:
        failures.append("the shell desktop shows no taskbar at the bottom: %s" % bar)
    code = shell.end_session()
    if code != 0:
        failures.append("wineboot --end-session gave %s" % code)
    if ended_with_session(velwin) is None:
        failures.append("Velwin did not end with the session")
    if "Version=191\r\n" not in read(config):
        failures.append("no configuration was written before the session ended: %r" % read(config)[:200])


def check_saved_windows_taken(shell, program, config, failures):
    text = with_sections(with_save_at_exit(read(config)), SAVED_WINDOWS + MARKER)
    with open(config, "w", encoding="latin-1", newline="") as f:
        f.write(text)
    velwin = start_velwin(shell, program, failures, "saved windows")
    shell.end_session()
    if ended_with_session(velwin) is None:
        failures.append("Velwin with saved-window sections did not end with the session")
    text = read(config)
    # The end saves the main menu window anew (restore type 7); the sections
    # the start read are gone.
    outlived = [name for name, body in re.findall(r"\[(Window \d+)\]\r\n((?:[^\[].*\r\n)*)", text)
                if "Type=7\r\n" not in body]
    if outlived:
        failures.append("saved-window sections outlived the start: %s" % outlived)
    if "[Window Font]" not in text:
        failures.append("the window font's section, which shares the saved windows' prefix, was lost")
    if MARKER not in text:
        failures.append("the start lost a section of the configuration")
    # The next steps start without the main menu window's own section.
    kept = re.sub(r"\[Window \d+\]\r\n(?:[^\[].*\r\n)*", "", text)
    with open(config, "w", encoding="latin-1", newline="") as f:
        f.write(kept)


def check_restart(shell, program, config, failures):
    folder = os.path.dirname(program)
    before = sorted(os.listdir(folder))
    velwin = start_velwin(shell, program, failures, "restart")
    if shell.probe("post", MAIN_CLASS, MAIN_TITLE, EXIT_REQUEST, RESTART_FLAG) != 0:
        failures.append("the exit request could not be posted")
    if wait_exit(velwin) != 0:
        failures.append("the Velwin asked to restart did not end cleanly")
    if shell.probe("wait", MAIN_CLASS, MAIN_TITLE, str(SETTLE_SECONDS)) != 0:
        failures.append("Velwin did not come back after the restart")
        return
    os.utime(config, (0, 0))
    shell.end_session()
    if shell.probe("gone", MAIN_CLASS, MAIN_TITLE, str(SETTLE_SECONDS)) != 0:
        failures.append("the restarted Velwin did not end with the session")
    # Its window goes before it writes the configuration: wait for the file.
    deadline = time.time() + SETTLE_SECONDS
    while time.time() < deadline and (os.stat(config).st_mtime == 0 or MARKER not in read(config)):
        time.sleep(0.1)
    if os.stat(config).st_mtime == 0 or MARKER not in read(config):
        failures.append("the restarted Velwin did not write the configuration it started with")
    after = sorted(os.listdir(folder))
    if after != before:
        failures.append("the restart left files beside the program: %s -> %s" % (before, after))


def section(name, keys):
    """A configuration section as the reader wants it: keys in key order."""
    return "[%s]\r\n%s\r\n" % (name, "".join("%s=%s\r\n" % kv for kv in sorted(keys.items())))


# A file window's options as the end of a session saves them in its
# section beside type and path (the file windows stop at an error box on a
# section they cannot read).
SAVED_OPTIONS = {
    "Attributes": "0", "Columns1": "1484010000", "Columns2": "130026134", "Columns3": "1484010000",
    "Columns4": "130071190", "Dates": " ".join(["0"] * 12), "ExcludeCount": "0", "ExtWidth": "18",
    "Height": "330", "IncludeCount": "0", "MaxSize": "-1", "MinSize": "0", "Name": "Default", "NameWidth": "48",
    "SortWord1": "391332353", "SortWord2": "1985167873", "Switch1": "Yes", "Switch2": "Yes", "Switch3": "No",
    "TreeWidth": "120", "Width": "313"}

# The directory a second process asks the first to show.
OPENED_DIRECTORY = "C:\\Program Files\\A & B"

# Saved windows of every type the recorder is handed at start, each with
# what it records for the window: positions are relative to the work area,
# whose origin is 0,0 in the shell desktop; a desktop index beyond the four
# desktops is the current one's (-1); a list id names no list of this run.
RESTORED = [
    (1, dict(SAVED_OPTIONS, Type="1", Path="C:\\windows", X="12", Y="34", Desktop="7", Icon="Yes"),
     "1 path=C:\\windows second= options=Window 1 list=none result= at=12,34 min=1 desktop=-1"),
    (10, {"Type": "10", "Dialog": "77"}, "10 dialog=77"),
    (2, dict(SAVED_OPTIONS, Type="5", Path="C:", SecondPath="C:\\windows", Desktop="1", Icon="No"),
     "5 path=C: second=C:\\windows options=Window 2 list=none result= at=none min=0 desktop=1"),
    (3, {"Type": "9", "File": "C:\\README.TXT", "TextMode": "No", "Number": "5", "Desktop": "3"},
     "9 path=C:\\README.TXT text=0 options=Window 3 number=5 at=none min=0 desktop=3"),
    (4, dict(SAVED_OPTIONS, Type="6", Path="C:\\windows", List="0000BEEF", Result="2"),
     "6 path=C:\\windows second= options=Window 4 list=none result=2 at=none min=0 desktop=-1"),
    (5, {"Type": "7"}, None),
    (6, {"Type": "8", "X": "-5", "Y": "6", "Number": "9"}, "8 options=Window 6 number=9 at=-5,6 min=0 desktop=-1"),
    (7, {"Type": "2"}, None),
]


class Recorder:
    """velwin_rec.exe in a folder of its own, and its transcript."""

    def __init__(self, shell, args, folder, config_source):
        self.shell = shell
        home = os.path.join(folder, "Rec & Co")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, REC), self.program)
        self.config = os.path.join(home, "VELWIN.INI")
        # Numbered out of name order: "Window 1" < "Window 10" < "Window 2".
        saved = "".join(section("Window %d" % n, keys) for n, keys, _ in RESTORED)
        with open(self.config, "w", encoding="latin-1", newline="") as f:
            # Without the sections an earlier end saved (the main menu window's).
            earlier = re.sub(r"\[Window \d+\]\r\n(?:[^\[].*\r\n)*", "", read(config_source))
            f.write(with_sections(earlier, saved))
        self.transcript = os.path.join(folder, "transcript.txt")
        self.env = {"VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript)}

    def start(self, arguments=(), name="rec"):
        return self.shell.start(self.program, arguments, name, self.env)

    def start_line(self, arguments, name):
        """Starts velwin_rec with exactly this command line (as a user types
        it), through the probe."""
        line_file = os.path.join(os.path.dirname(self.transcript), name + "-line.txt")
        with open(line_file, "w", encoding="latin-1", newline="") as f:
            f.write('"%s" %s' % (winerun.windows_path(self.shell.args.build_dir, self.program), arguments))
        return self.shell.start(winerun.built_program(self.shell.args, PROBE),
                                ["run-line", winerun.windows_path(self.shell.args.build_dir, line_file)], name,
                                self.env)

    def lines(self, pid=None):
        rows = [line.split(" ", 2) for line in read(self.transcript).splitlines()]
        return [r[1:] for r in rows if len(r) == 3 and (pid is None or r[0] == pid)]

    def first_pid(self):
        rows = read(self.transcript).splitlines()
        return rows[0].split(" ", 1)[0] if rows else None

    def wait_for(self, pid, what, seconds=SETTLE_SECONDS):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(r[0] == what for r in self.lines(pid)):
                return True
            time.sleep(0.1)
        return False


def saved_window_sections(config):
    """The keys of each saved-window section of a configuration."""
    return [dict(line.split("=", 1) for line in match.group(1).splitlines() if "=" in line)
            for match in re.finditer(r"^\[Window \d+\]\r?\n((?:[^\[\r\n][^\r\n]*\r?\n?)*)", config, re.M)]


def check_second_process(shell, args, folder, config_source, failures):
    rec = Recorder(shell, args, folder, config_source)
    # The directory the second process's first option names: the runner
    # opens a directory window on it.
    os.makedirs(os.path.join(shell.prefix, "drive_c", "Program Files", "A & B"), exist_ok=True)
    first = rec.start()
    pid = None
    deadline = time.time() + SETTLE_SECONDS
    while pid is None and time.time() < deadline:
        pid = rec.first_pid()
        time.sleep(0.1)
    if not pid or not rec.wait_for(pid, "ready"):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        first.kill()
        return
    restored = [r[1] for r in rec.lines(pid) if r[0] == "restore-at-start"]
    if restored != sorted("Window %d" % n for n, _, _ in RESTORED):
        failures.append("saved windows not passed on in name order: %s" % restored)
    # The file-selection dialog's reload runs as a task of its own: compare
    # without order.
    windows = sorted(r[1] for r in rec.lines(pid) if r[0] == "window")
    if windows != sorted(w for _, _, w in RESTORED if w):
        failures.append("the restored windows were not opened as saved: %s" % windows)
    main_menus = [r for r in rec.lines(pid) if r[0] == "main-menu"]
    if len(main_menus) != 1:
        failures.append("the main menu window was made %d times, not once from its section" % len(main_menus))
    other_config = os.path.join(shell.prefix, "drive_c", "OTHER.INI")
    handed = '/DIR="C:\\Program Files\\A & B" /v=C:\\x^y\\100% done.txt /EDIT="C:\\50%\\Q&A.TXT" /INI=C:\\OTHER.INI'
    second = rec.start_line(handed, "second")
    code = wait_exit(second, 30)
    if code != 0:
        failures.append("the second process did not hand over and end: %s" % code)
    wanted = [["item", "1 C:\\Program Files\\A & B"], ["item", "2 C:\\x^y\\100% done.txt"],
              ["item", "3 C:\\50%\\Q&A.TXT"]]
    deadline = time.time() + SETTLE_SECONDS
    while time.time() < deadline and [r for r in rec.lines(pid) if r[0].startswith("item")] != wanted:
        time.sleep(0.1)
    got = [r for r in rec.lines(pid) if r[0].startswith("item")]
    if got != wanted:
        failures.append("the first instance ran %s, not %s" % (got, wanted))
    # The runner turns them into Commands (kind path|mode|arguments|set
    # name|options): a directory that is no file opens with its drive as
    # arguments in the default window type (the product's, which the first
    # start wrote: the tree with directory), a view is a viewer window (kind
    # 29), an edit the editor (kind 5); each holds only the default-options
    # marker. Each runs as a task of its own, and a new task runs right after
    # the one that made it, so the last item's Command comes first.
    marker = "|Default=Yes"
    commands = sorted([["command", "1 C:\\Program Files\\A & B|%d|C:|" % TREE_DIRECTORY_WINDOW + marker],
                       ["command", "29 C:\\x^y\\100% done.txt|-1||" + marker],
                       ["command", "5 C:\\50%\\Q&A.TXT|-1||" + marker]])
    deadline = time.time() + 10
    while time.time() < deadline and sorted(r for r in rec.lines(pid) if r[0] == "command") != commands:
        time.sleep(0.1)
    ran = sorted(r for r in rec.lines(pid) if r[0] == "command")
    if ran != commands:
        failures.append("the runner got %s, not %s" % (ran, commands))
    faulty = rec.start_line("/QUIET /VIEW=C:\\AFTER.TXT", "faulty")
    answered = False
    deadline = time.time() + SETTLE_SECONDS
    while time.time() < deadline and not answered:
        faulty_rows = [r for line in read(rec.transcript).splitlines()
                       for r in [line.split(" ", 2)] if len(r) == 3 and r[0] != pid and r[1] == "error"]
        # Return is typed once the box is in front with its button focused.
        if faulty_rows:
            if shell.probe("focused", "VEL_ERRORBOX", str(SETTLE_SECONDS)) != 0:
                screenshot(args, folder, "error-box-not-focused")
                failures.append("the faulty option's box never took the keyboard")
            subprocess.run(["xdotool", "key", "Return"], check=False)
            answered = True
        time.sleep(0.1)
    if not answered:
        failures.append("the faulty option showed no box in the second process")
    if wait_exit(faulty, 30) != 0:
        failures.append("the second process with a faulty option did not end after its box")
    deadline = time.time() + 10
    while time.time() < deadline and ["item", "2 C:\\AFTER.TXT"] not in rec.lines(pid):
        time.sleep(0.1)
    if ["item", "2 C:\\AFTER.TXT"] not in rec.lines(pid):
        failures.append("the rest of a faulty command line was not handed over: %s" % rec.lines(pid))
    code = shell.end_session()
    if ended_with_session(first) is None:
        screenshot(args, folder, "rec-not-ended")
        failures.append("velwin_rec did not end with the session (end-session gave %s)" % code)
    if os.path.exists(other_config):
        failures.append("the second process's configuration option reached the first")
    # The restored sections went at start; the end saved the file windows
    # open then (the restored directory window, the restored tree with
    # directory, whose pane shows its tree's root, the multi-directory
    # window the search result became without a list of this run, and the
    # one the first option opened), and nothing else.
    left = sorted((keys.get("Type"), keys.get("Path")) for keys in saved_window_sections(read(rec.config)))
    expected = [("1", "C:\\windows"), ("2", "C:\\windows"), ("5", "C:\\windows"), ("5", OPENED_DIRECTORY)]
    if left != sorted(expected):
        failures.append("velwin_rec left the saved-window sections %s" % left)


WIN95_KEY = "HKCU\\Software\\Wine\\AppDefaults\\Velwin.exe"


def check_windows95(shell, args, folder, failures):
    without = os.path.join(folder, "Win95 without")
    beside = os.path.join(folder, "Win95 with")
    for home in (without, beside):
        os.makedirs(home)
        winerun.copy_velwin(args, "app/Velwin.exe", home)
    shutil.copy(winerun.built_program(args, "app/VELWIN95.DLL"), beside)
    if shell.run("reg", ["add", WIN95_KEY, "/v", "Version", "/t", "REG_SZ", "/d", "win95", "/f"]) != 0:
        failures.append("the Windows 95 setting could not be made")
        return
    try:
        velwin = shell.start(os.path.join(without, "Velwin.exe"), name="win95-without")
        out = subprocess.run([shell.wine_run, args.build_dir, winerun.built_program(args, PROBE), "answer-box",
                              "Error", str(SETTLE_SECONDS)], stdin=subprocess.DEVNULL, capture_output=True,
                             env=shell.env, timeout=SETTLE_SECONDS * 2)
        texts = out.stdout.decode("latin-1").splitlines()
        if "Cannot load VELWIN95.DLL!" not in texts:
            failures.append("without VELWIN95.DLL no box said so: %s" % texts)
        if wait_exit(velwin) != 0:
            failures.append("Velwin without VELWIN95.DLL did not end after its box")
        velwin = start_velwin(shell, os.path.join(beside, "Velwin.exe"), failures, "Windows 95 with VELWIN95.DLL")
        shell.end_session()
        if ended_with_session(velwin) is None:
            failures.append("Velwin on Windows 95 did not end with the session")
        if "Version=191\r\n" not in read(os.path.join(beside, "VELWIN.INI")):
            failures.append("Velwin on Windows 95 wrote no configuration")
    finally:
        shell.run("reg", ["delete", WIN95_KEY, "/f"])


def main():
    args = winerun.parse_args()
    folder = winerun.scratch_dir(args.build_dir, "velwin-start")
    home = os.path.join(folder, "Velwin & Co")
    os.makedirs(home)
    program = os.path.join(home, "Velwin.exe")
    winerun.copy_velwin(args, "app/Velwin.exe", program)
    config = os.path.join(home, "VELWIN.INI")
    shell = Shell(args, folder)
    failures = []
    try:
        check_first_start(shell, program, config, failures)
        if not failures:
            check_saved_windows_taken(shell, program, config, failures)
        if not failures:
            check_restart(shell, program, config, failures)
        if not failures:
            check_second_process(shell, args, folder, config, failures)
        if not failures:
            check_windows95(shell, args, folder, failures)
    finally:
        shell.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
