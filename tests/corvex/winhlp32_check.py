"""Wine's own help viewer judges the help files hlpgen.py writes: every
fixture of tests/fixtures/corvex that is not hostile opens in winhlp32.exe
without an ERROR box, the main window's caption begins with the fixture's
title, and the viewer's trace lists every topic with its title, its
character position and its browse links as the fixture's JSON gives them,
and it shows the texts of the first topic's paragraphs and table cells
and its bitmaps, each in its own colour; it reads the first topic's
links and metafiles, the fonts and the secondary windows as written.

The viewer runs in a Wine prefix of its own on a private display, so that
its top-level windows are X windows there that xdotool can name, whatever
other checks of the run do with the shared prefix."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import corvex_fixtures  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
VIEWER = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/winhlp32.exe"
FIXTURE_DRIVE = "h"
WINDOW_SECONDS = 30
# HC30 topics are numbered by their |TOMAP entry, header included.
HC30_FIRST_TOPIC = 16
# Font families past decorative are unknown: none.
LAST_FAMILY = 5
# Wine's trace cuts long texts, marking the cut with "...".
GOT_TEXT = re.compile(r'HLPFILE_BrowseParagraph Got text: "(.*)"(\.\.\.)? \(')
FONT = re.compile(r'HLPFILE_ReadFont Font\[(\d+)\]: flags=([0-9a-f]{2})\S* pSize=(\d+) family=(\d+) face="(.*)"\[\d+\] '
                  r'color=([0-9a-f]{8})')
WINDOW = re.compile(r'HLPFILE_SystemCommands System-Window: flags=\S+ type="[^"]*" name="(.*)" caption="(.*)" \(')
LINK = re.compile(r'HLPFILE_AllocLink Link\[\d+\] to "(.*)"@([0-9a-f]{8}):(-?\d+)')
PAGE = re.compile(r'Added page\[(\d+)\]: title="(.*)" ([0-9a-f]{8}) << ([0-9a-f]{8}) >> ([0-9a-f]{8})')


def unescaped(text):
    """A text of Wine's trace without its escapes (backslash and x and two
    hex digits, backslash and n, r, t, a quote or a backslash)."""
    named = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
    return re.sub(r'\\(x[0-9a-fA-F]{2}|[nrt"\\])',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" else named[m.group(1)], text)


def fixtures_dir(args):
    return os.path.join(args.source_dir, "tests", "fixtures", "corvex")


def make_prefix(scratch, fixtures):
    env = dict(os.environ, WINEPREFIX=os.path.join(scratch, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    subprocess.run([WINE64, "wineboot", "-i"], env=env, capture_output=True, timeout=120)
    subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
    devices = os.path.join(env["WINEPREFIX"], "dosdevices")
    if os.path.lexists(os.path.join(devices, "z:")):
        os.remove(os.path.join(devices, "z:"))
    # Wine may have given the letter to a host folder of its own.
    drive = os.path.join(devices, FIXTURE_DRIVE + ":")
    if os.path.lexists(drive):
        os.remove(drive)
    os.symlink(fixtures, drive)
    return env


def window_names(display):
    found = subprocess.run(["xdotool", "search", "--name", "."], env=dict(os.environ, DISPLAY=display),
                           capture_output=True, text=True)
    names = []
    for window in found.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", window], env=dict(os.environ, DISPLAY=display),
                              capture_output=True, text=True, encoding="latin-1")
        names.append(name.stdout.strip())
    return names


def screen_colours(display):
    """How many pixels of each colour the screen shows."""
    shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=60).stdout
    fields = shot.split(maxsplit=4)
    if len(fields) < 5 or fields[0] != b"P6":
        raise SystemExit("winhlp32_check: no screenshot of " + display)
    pixels = fields[4]
    counts = {}
    for at in range(0, len(pixels) - 2, 3):
        key = pixels[at:at + 3]
        counts[key] = counts.get(key, 0) + 1
    return counts


def open_in_viewer(env, display, expected):
    """Starts the viewer on one fixture; returns (window names, trace,
    colour counts of the screen) once its window shows the fixture as
    judged, an ERROR box came, or the time is up (a loaded machine opens
    and paints late): the last look."""
    name = expected["name"]
    trace_path = os.path.join(env["WINEPREFIX"], "..", name + ".trace")
    run_env = dict(env, DISPLAY=display, WINEDEBUG="warn+winhelp,trace+winhelp")

    def read_trace():
        with open(trace_path, "rb") as trace:
            return trace.read().decode("latin-1")

    with open(trace_path, "wb") as trace:
        viewer = subprocess.Popen([WINE64, "winhlp32.exe", "%s:\\%s.hlp" % (FIXTURE_DRIVE.upper(), name)],
                                  env=run_env, stdout=subprocess.DEVNULL, stderr=trace)
        deadline = time.monotonic() + WINDOW_SECONDS
        try:
            while True:
                names = window_names(display)
                colours = screen_colours(display) if any(n.startswith(expected["title"]) for n in names) else {}
                if "ERROR" in names or time.monotonic() > deadline:
                    break
                trace_now = read_trace()
                if colours and not judge(expected, names, trace_now) + judge_pictures(expected, colours, trace_now):
                    break
                time.sleep(0.5)
        finally:
            viewer.kill()
            viewer.wait()
    subprocess.run([WINESERVER, "-k"], env=env, capture_output=True)
    return names, read_trace(), colours


def first_topic_runs(expected):
    """The non-empty text runs of the first topic's paragraphs and table
    cells, which the viewer shows on opening."""
    runs = []
    headers = 0
    for link in expected["links"]:
        headers += link["type"] == 2
        if headers > 1:
            break
        if link["type"] != 2:
            runs += [run for run in link["text"].split("\0") if run]
    return runs


def is_subsequence(wanted, found):
    """Whether the texts come in that order among the viewer's (text, cut)."""
    position = iter(found)
    return all(any(item == text or (cut and item.startswith(text)) for text, cut in position) for item in wanted)


METAFILE = re.compile(r'HLPFILE_RtfAddMetaFile sz=(\d+) csz=(\d+)')


def judge_pictures(expected, colours, trace):
    """Each bitmap of the first topic fills its width x height in its own
    colour: the bits, the packing and the palette were read as written.
    The viewer leaves metafiles blank: their sizes, as it read them, must
    be those written."""
    failures = []
    metafiles = [[int(size), int(packed)] for size, packed in METAFILE.findall(trace)]
    for number, pictures in enumerate(expected.get("pictures", []) + expected["embedded"]):
        picture = pictures[0]
        if picture.get("kind") == "metafile":
            if [picture["size"], picture["packed"]] not in metafiles:
                failures.append("picture %d: the viewer read metafiles of the sizes %r, written %r" %
                                (number, metafiles, [picture["size"], picture["packed"]]))
            continue
        shown = colours.get(bytes(picture["colour"]), 0)
        wanted = picture["width"] * picture["height"]
        if shown < wanted:
            failures.append("picture %d (%s, packing %d): %d pixels of %r shown, expected %d" %
                            (number, picture.get("kind", "%d bits" % picture.get("bits", 0)),
                             picture.get("packing", 0), shown, picture["colour"], wanted))
    return failures


def viewer_links(expected, topic):
    """(browse back, offset, browse forward) as the viewer's trace gives
    them: character positions, or for HC30 the topic links' positions, the
    browse links looked up by topic number in |TOMAP."""
    back, forward = topic["browse"]
    if expected["version"] != "HC30":
        return back & 0xFFFFFFFF, topic["charpos"], forward & 0xFFFFFFFF

    def position(number):
        return None if number == -1 else expected["topics"][number - HC30_FIRST_TOPIC]["pos"]
    return position(back), topic["pos"], position(forward)


def judge_fonts(expected, trace):
    """The viewer's font table: attributes, half points, family, face (cut
    at ',') and colour of each descriptor. It knows only the 11-byte form."""
    if expected["font_descriptor"] != 11:
        return []
    got = []
    for number, flags, size, family, face, colour in FONT.findall(trace):
        rgb = colour[6:8] + colour[4:6] + colour[2:4]
        family = int(family) if int(family) <= LAST_FAMILY else 0
        got.append([unescaped(face).split(",")[0], int(size), family, int(flags, 16) & 7, rgb])
    if got != expected["fonts"]:
        return ["the viewer read the fonts %r, the fixture has %r" % (got, expected["fonts"])]
    return []


def judge(expected, names, trace):
    failures = []
    if "ERROR" in names:
        failures.append("the viewer shows an ERROR box")
    if not any(n.startswith(expected["title"] + " ") for n in names):
        failures.append("no window has the caption %r (windows: %r)" % (expected["title"], names))
    pages = [m.groups() for m in PAGE.finditer(trace)]
    if len(pages) != len(expected["topics"]):
        failures.append("the trace lists %d pages, the fixture has %d topics" % (len(pages), len(expected["topics"])))
    for topic, page in zip(expected["topics"], pages):
        number, title, back, offset, forward = page
        want = (str(topic["number"]), topic["title"]) + viewer_links(expected, topic)
        got = (number, unescaped(title), int(back, 16), int(offset, 16), int(forward, 16))
        if expected["version"] == "HC30":
            # The viewer looks "no link" (-1) up before |TOMAP: no value.
            got = tuple(None if w is None else g for g, w in zip(got, want))
        if got != want:
            failures.append("page %s: the viewer read %r, the fixture has %r" % (number, got, want))
    failures += judge_fonts(expected, trace)
    links = [[unescaped(target), int(hash_value, 16), int(window)] for target, hash_value, window in LINK.findall(trace)]
    own = "%s.hlp" % expected["name"]
    wanted = [[target if target is not None else own, hash_value, window]
              for target, hash_value, window in expected["first_links"]]
    # The viewer names this file by its whole path.
    links = [[own if target.endswith("\\" + own) else target, h, w] for target, h, w in links]
    if not is_subsequence(wanted, [(link, False) for link in links]):
        failures.append("the viewer made the links %r of the first topic, the fixture has %r" % (links, wanted))
    windows = [[unescaped(name), unescaped(caption)] for name, caption in WINDOW.findall(trace)]
    if windows != expected["windows"]:
        failures.append("the viewer read the windows %r, the fixture has %r" % (windows, expected["windows"]))
    shown = first_topic_runs(expected)
    if not is_subsequence(shown, [(unescaped(text), cut) for text, cut in GOT_TEXT.findall(trace)]):
        failures.append("the viewer did not show the first topic's texts %r in order" % shown)
    for line in trace.splitlines():
        if ":err:winhelp" in line:
            failures.append("the viewer logged " + line.strip())
    return failures


def main():
    args = winerun.parse_args()
    host_tools.require("winhlp32_check", "Xvfb", "xdotool", "import")
    if not os.path.isfile(VIEWER):
        print("FAIL Wine's help viewer is missing: " + VIEWER)
        return 1
    fixtures = fixtures_dir(args)
    cases = [want for want, _ in corvex_fixtures.fixtures(fixtures) if "hostile" not in want]
    if not cases:
        print("FAIL no fixtures in " + fixtures)
        return 1
    scratch = winerun.scratch_dir(args.build_dir, "corvex_winhlp32")
    env = make_prefix(os.path.abspath(scratch), os.path.abspath(fixtures))
    failures = []
    with private_display.start() as display:
        for expected in cases:
            names, trace, colours = open_in_viewer(env, display, expected)
            for failure in judge(expected, names, trace) + judge_pictures(expected, colours, trace):
                failures.append("%s: %s" % (expected["name"], failure))
    subprocess.run([WINESERVER, "-k"], env=env, capture_output=True)
    return corvex_fixtures.finish(failures, "winhlp32 opened %d fixtures with their titles, topics and browse links"
                                  % len(cases))


if __name__ == "__main__":
    sys.exit(main())
