"""Velwin.exe starts and ends, as a user runs it, in the shell-desktop
prefix: the taskbar is visible; Wine's `wineboot --end-session` ends it only
after its configuration is written; the saved-window sections of the last
run are taken at start and are gone from the file written at the end; the
restart of a Velwin that lives in a directory named with a blank and '&'
comes back with the same configuration and writes it to the same place.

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

    def start(self, program, arguments=(), name="program"):
        output = open(os.path.join(self.folder, name + "-output.txt"), "ab")
        self.outputs.append(output)
        return subprocess.Popen([self.wine_run, self.args.build_dir, program] + list(arguments),
                                stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, env=self.env)

    def run(self, program, arguments=(), timeout=SETTLE_SECONDS * 2):
        return wait_exit(self.start(program, arguments, os.path.basename(program)), timeout)

    def probe(self, *arguments):
        return self.run(winerun.built_program(self.args, PROBE), arguments)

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
        for output in self.outputs:
            output.close()


def wait_exit(process, seconds=SETTLE_SECONDS):
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def read(path):
    try:
        with open(path, encoding="latin-1", newline="") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def with_save_at_exit(text):
    def turn_on(match):
        return "Flags=%d" % (int(match.group(1)) | SAVE_AT_EXIT)
    return re.sub(r"Flags=(-?\d+)", turn_on, text, count=1)


def with_sections(text, added):
    """The configuration with sections added; the reader wants every
    section in name order."""
    blocks = [b + "\r\n\r\n" for b in (text + added).split("\r\n\r\n") if b.strip()]
    return "".join(sorted(blocks, key=lambda b: b[:b.index("]")].upper()))


def start_velwin(shell, program, failures, what):
    process = shell.start(program, name="velwin")
    if shell.probe("wait", MAIN_CLASS, MAIN_TITLE, str(SETTLE_SECONDS)) != 0:
        failures.append("%s: Velwin's main window never came" % what)
    return process


def check_first_start(shell, program, config, failures):
    velwin = start_velwin(shell, program, failures, "first start")
    bar = shell.taskbar()
    if len(bar) != 5 or bar[1:] != ["748", "1024", "768", "1"]:
        failures.append("the shell desktop shows no taskbar at the bottom: %s" % bar)
    code = shell.end_session()
    if code != 0:
        failures.append("wineboot --end-session gave %s" % code)
    ended = wait_exit(velwin)
    if ended != 0:
        failures.append("Velwin did not end cleanly after the end of the session: %s" % ended)
    if "Version=191\r\n" not in read(config):
        failures.append("no configuration was written before the session ended: %r" % read(config)[:200])


def check_saved_windows_taken(shell, program, config, failures):
    text = with_sections(with_save_at_exit(read(config)), SAVED_WINDOWS + MARKER)
    with open(config, "w", encoding="latin-1", newline="") as f:
        f.write(text)
    velwin = start_velwin(shell, program, failures, "saved windows")
    shell.end_session()
    if wait_exit(velwin) != 0:
        failures.append("Velwin with saved-window sections did not end cleanly")
    text = read(config)
    if re.search(r"\[Window \d+\]", text):
        failures.append("saved-window sections outlived the start: %s" % re.findall(r"\[Window \d+\]", text))
    if "[Window Font]" not in text:
        failures.append("the window font's section, which shares the saved windows' prefix, was lost")
    if MARKER not in text:
        failures.append("the start lost a section of the configuration")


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
    if os.stat(config).st_mtime == 0 or MARKER not in read(config):
        failures.append("the restarted Velwin did not write the configuration it started with")
    after = sorted(os.listdir(folder))
    if after != before:
        failures.append("the restart left files beside the program: %s -> %s" % (before, after))


def main():
    args = winerun.parse_args()
    folder = winerun.scratch_dir(args.build_dir, "velwin-start")
    home = os.path.join(folder, "Velwin & Co")
    os.makedirs(home)
    program = os.path.join(home, "Velwin.exe")
    shutil.copy(winerun.built_program(args, "app/Velwin.exe"), program)
    config = os.path.join(home, "VELWIN.INI")
    shell = Shell(args, folder)
    failures = []
    try:
        check_first_start(shell, program, config, failures)
        if not failures:
            check_saved_windows_taken(shell, program, config, failures)
        if not failures:
            check_restart(shell, program, config, failures)
    finally:
        shell.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
