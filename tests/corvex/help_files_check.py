"""CORVEX32's own help files, CORVEX.HLP and CORVEXD.HLP, as the build
puts them beside the program: each is what tools/hlpgen/help_from_text.py
makes of its help text, holds one topic per wizard page (welcome to ready
to convert), and opens in Wine's help viewer without its ERROR box, the
viewer's trace listing every topic with its title and showing the first
topic's text. Then the wizard's Help as converter_help.h offers it: a probe
beside the help files opens the index of the English and of the German file
(the viewer's window comes and shows the file's first topic) and ends
the viewer again.

Viewer and probe run in a Wine prefix and on a display of the check's own
(winhlp32_check.py's)."""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "hlpgen"))

import help_from_text  # noqa: E402
import hlpgen  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402
import winhlp32_check  # noqa: E402

WIZARD_PAGES = 12
HELP_FILES = [("CORVEX", "english"), ("CORVEXD", "german")]
WINDOW_SECONDS = 60
# The caption of Wine's help viewer started for another program's WinHelp
# call: it keeps it when it opens the file.
VIEWER_CAPTION = "Wine Help"


def expectation(args, name):
    """What hlpgen says is in the help file, from the help text."""
    with open(os.path.join(args.source_dir, "corvex", "help", name + ".txt"), encoding="utf-8") as f:
        desc = help_from_text.description(name, f.read())
    return hlpgen.build(desc)


def wait_for(display, predicate):
    """The window names once predicate holds for them, or the last names
    seen when the time is up."""
    deadline = time.monotonic() + WINDOW_SECONDS
    while True:
        names = winhlp32_check.window_names(display)
        if predicate(names) or time.monotonic() > deadline:
            return names
        time.sleep(0.2)


def help_from_probe(env, display, folder, language, expected, failures):
    """The probe beside the help files (on the viewer's drive) opens the
    index: the viewer's window comes and its trace shows the first topic's
    text of the right file; the probe ends the viewer, whose window goes."""
    case = "Help (%s)" % language
    drive = winhlp32_check.FIXTURE_DRIVE.upper() + ":\\"
    wanted = winhlp32_check.first_topic_runs(expected)[0]
    trace_path = os.path.join(folder, "..", "help-%s.trace" % language)

    def shown(names):
        with open(trace_path, "rb") as trace:
            text = trace.read().decode("latin-1")
        return (VIEWER_CAPTION in names or any(n.startswith(expected["title"]) for n in names)) and \
            'fn="%s%s.HLP"' % (drive.replace("\\", "\\\\"), expected["name"]) in text and \
            'Got text: "%s' % wanted[:40] in text

    with open(trace_path, "wb") as trace:
        running = subprocess.Popen([winerun.WINE64, drive + "help_files_probe.exe", language,
                                    drive + "cue-" + language],
                                   env=dict(env, DISPLAY=display, WINEDEBUG="trace+winhelp"), cwd=folder,
                                   stdout=subprocess.DEVNULL, stderr=trace)
    try:
        names = wait_for(display, lambda names: shown(names) or "ERROR" in names)
        failures.append(None if shown(names) and "ERROR" not in names else
                        "%s: the viewer did not show %s.HLP's first topic (windows %r, trace %s)" %
                        (case, expected["name"], names, trace_path))
        open(os.path.join(folder, "cue-" + language), "w").close()
        names = wait_for(display, lambda names: VIEWER_CAPTION not in names and
                         not any(n.startswith(expected["title"]) for n in names))
        failures.append(None if VIEWER_CAPTION not in names else
                        "%s: the viewer stayed after the help was ended (windows %r)" % (case, names))
        try:
            code = running.wait(timeout=WINDOW_SECONDS)
        except subprocess.TimeoutExpired:
            code = "still running"
        failures.append(None if code == 0 else "%s: the probe ended with %r" % (case, code))
    finally:
        if running.poll() is None:
            running.kill()
            running.wait()
    subprocess.run([winhlp32_check.WINESERVER, "-k"], env=env, capture_output=True)


def main():
    args = winerun.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xdotool") or not shutil.which("import"):
        print("FAIL Xvfb, xdotool or import is missing")
        return 1
    built = os.path.join(args.build_dir, "corvex")
    scratch = os.path.abspath(winerun.scratch_dir(args.build_dir, "corvex_help_files"))
    folder = os.path.join(scratch, "program")
    os.makedirs(folder)
    failures = []
    expected_of = {}
    for name, _ in HELP_FILES:
        path = os.path.join(built, name + ".HLP")
        if not os.path.isfile(path):
            print("FAIL the build did not put %s beside CORVEX32" % path)
            return 1
        data, expected = expectation(args, name)
        with open(path, "rb") as f:
            if f.read() != data:
                failures.append("%s.HLP is not what help_from_text.py makes of %s.txt" % (name, name))
        if len(expected["topics"]) != WIZARD_PAGES:
            failures.append("%s.HLP has %d topics, the wizard %d pages" % (name, len(expected["topics"]), WIZARD_PAGES))
        expected_of[name] = expected
        shutil.copy(path, folder)
    shutil.copy(winerun.built_program(args, os.path.join("tests", "corvex", "corvex_help_files_probe.exe")),
                os.path.join(folder, "help_files_probe.exe"))
    env = winhlp32_check.make_prefix(scratch, folder)
    with private_display.start() as display:
        for name, language in HELP_FILES:
            expected = expected_of[name]
            names, trace, _ = winhlp32_check.open_in_viewer(env, display, expected)
            failures += ["%s.HLP: %s" % (name, failure) for failure in winhlp32_check.judge(expected, names, trace)]
            help_from_probe(env, display, folder, language, expected, failures)
    subprocess.run([winhlp32_check.WINESERVER, "-k"], env=env, capture_output=True)
    failures = [failure for failure in failures if failure]
    return winhlp32_check.corvex_fixtures.finish(failures, "CORVEX.HLP and CORVEXD.HLP open with a topic per page")


if __name__ == "__main__":
    sys.exit(main())
