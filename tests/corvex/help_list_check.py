"""CORVEX32's help-file list, driven by windrive in a Wine prefix and on a
display of the check's own.

The drive T: is a tree of hlpgen files beside a file named x.hlp that is
no help file, a directory named y.hlp (holding a help file that must not
be found: a help-named entry is never entered), a directory starting with
'.', and links back to the root: a host symlink inside the mapped folder
and, where Wine makes one, a junction made with `mklink /j`. The list is
opened three times in one run of help_list_probe: each time the walk must
end (the root shows as the finished directory) with every help file listed
once, as title, tab, copyright, tab, path; OK takes the selected line's
path, a double click too, View starts the program registered for .HLP
and .MVB (view_recorder) with the selected line's path.

What Wine 8.0 does with the links (measured): it reports the host symlink
as a directory with FILE_ATTRIBUTE_REPARSE_POINT (attributes 0x410), and
opened through the link the directory has the root's identity, so either
rule of the walk keeps it out (the check fails with both rules taken out,
passes with either alone); its cmd cannot make a junction (`mklink /j`
says "Failed to open" and ends with 0), so the walk meets a junction
only where one was made."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "sfx"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "hlpgen"))

import hlpgen  # noqa: E402
import private_display  # noqa: E402
import sfx_support  # noqa: E402
import winerun  # noqa: E402

WINE64 = "/usr/lib/wine/wine64"
DRIVE = "T"
LIST_TITLE = "List of Help-Files"
LINES, FINISHED, VIEW = 8002, 8003, 9009
RUN_SECONDS = 180
# (path below the root, hlpgen version, title, copyright): the help files
# the list must show.
HELP_FILES = [
    ("a.hlp", "HC31", "List help A", "Copyright A"),
    ("sub\\b.HLP", "HCRTF", "List help B", "Copyright B"),
    ("sub\\deep\\c.mvb", "MVB", "List help C", ""),
]
# Entries that must not be listed.
NOT_LISTED = [
    ("x.hlp", b"this is no help file\r\n"),
    ("y.hlp\\inner.hlp", None),   # inside a directory that only has a help file's name
    (".dot\\hidden.hlp", None),   # inside a directory starting with '.'
    ("sub\\two.dots.hlp", None),  # its text after the first '.' is not HLP
    # Its directory's path is longer than MAX_PATH: never built, never entered.
    ("long\\" + "d" * 130 + "\\" + "e" * 130 + "\\far.hlp", None),
]


def help_file(path, version, title, copyright_text):
    desc = hlpgen.base_description("list", version, title=title, topics=hlpgen.sample_topics(1), browse=[[0]],
                                   map=[], baggage={}, windows=[])
    if copyright_text:
        desc["copyright"] = copyright_text
    else:
        desc.pop("copyright")
    with open(path, "wb") as f:
        f.write(hlpgen.build(desc)[0])


def host_path(root, windows_below):
    return os.path.join(root, *windows_below.split("\\"))


def make_tree(root):
    for below, version, title, copyright_text in HELP_FILES:
        path = host_path(root, below)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        help_file(path, version, title, copyright_text)
    for below, data in NOT_LISTED:
        path = host_path(root, below)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is None:
            help_file(path, "HC31", "Never listed", "")
        else:
            with open(path, "wb") as f:
                f.write(data)
    with open(os.path.join(root, "sub", "notes.txt"), "w") as f:
        f.write("not a help file\n")
    # A host symlink inside the mapped folder that leads back to the root.
    os.symlink("..", os.path.join(root, "sub", "back"))


def wine(env, arguments, cwd):
    return subprocess.run([WINE64] + arguments, env=env, cwd=cwd, capture_output=True, timeout=RUN_SECONDS,
                          stdin=subprocess.DEVNULL)


def register_recorder(args, env, extension, recorder, record_file):
    """The shell's program for the extension: the recorder, which writes its
    command line to record_file."""
    kind = "velwin.test" + extension
    command = '"%s" "%s" "%%1"' % (recorder, record_file)
    for key, value in (("HKCR\\" + extension, kind), ("HKCR\\%s\\shell\\open\\command" % kind, command)):
        done = wine(env, ["reg.exe", "add", key, "/ve", "/d", value, "/f"], args.build_dir)
        if done.returncode != 0:
            raise SystemExit("reg add %s failed: %r" % (key, done.stderr[-300:]))


def make_junction(env, build_dir, tree):
    """A junction T:\\jn leading to the root, where Wine's cmd makes one
    (Wine 8.0's says "Failed to open" and makes nothing, with exit code 0);
    whether it did."""
    wine(env, ["cmd.exe", "/c", "mklink", "/j", DRIVE + ":\\jn", DRIVE + ":\\"], build_dir)
    return os.path.lexists(os.path.join(tree, "jn"))


def prepare(args, work, display):
    prefix = os.path.join(work, "prefix")
    env = dict(os.environ, WINEPREFIX=prefix, DISPLAY=display)
    subprocess.run(["sh", os.path.join(args.source_dir, "scripts", "wine-prepare.sh"), args.build_dir], env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    # The drive of the tree, made before the wineserver starts (it reads
    # the drives once).
    os.symlink(os.path.join(work, "tree"), os.path.join(prefix, "dosdevices", DRIVE.lower() + ":"))
    winerun.start_prefix_wine(args, env)
    return env


def script_lines(work_w):
    """Three openings of the list: OK on line 0, a double click on line 1,
    View on line 2 and Cancel."""
    root = DRIVE + ":\\"
    walked = ["wait " + LIST_TITLE, "waittext %d %s" % (FINISHED, root), "lines %d" % LINES]
    return (walked + ["pick %d 0" % LINES, "press 1", "waitfile %s\\result1.txt" % work_w] +
            walked + ["dblclick %d 1" % LINES, "waitfile %s\\result2.txt" % work_w] +
            walked + ["pick %d 2" % LINES, "press %d" % VIEW, "waitfile %s\\hlp-viewed.txt" % work_w,
                      "press 2"])


def read_log(path):
    lines, code = [], None
    with open(path, encoding="latin-1") as f:
        for row in f.read().splitlines():
            fields = row.split("\t")
            if fields[0] == "line":
                lines.append(fields[2].replace("\\t", "\t"))
            elif fields[0] == "exit":
                code = int(fields[1])
    return lines, code


def read_text(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="latin-1") as f:
        return f.read().strip()


def judge(work, lines, code, junction, failures):
    root = DRIVE + ":\\"
    wanted = sorted("%s\t%s\t%s%s" % (title, copyright_text, root, below)
                    for below, _, title, copyright_text in HELP_FILES)
    rounds = [lines[n:n + len(wanted)] for n in range(0, len(lines), len(wanted))]
    case = "help-file list" + (" with a junction to the root" if junction else "")
    failures.expect(len(lines) == 3 * len(wanted), case, "three walks listed %r, each should list %r" % (lines, wanted))
    for number, listed in enumerate(rounds):
        failures.expect(sorted(listed) == wanted, case, "walk %d listed %r, expected %r" % (number + 1, listed, wanted))
    first = rounds[0] if rounds else []
    path_of = [line.split("\t")[-1] for line in first] + [None] * 3
    failures.expect(read_text(os.path.join(work, "result1.txt")) == "chosen\t%s" % path_of[0], case + ", OK",
                    "chose %r, line 0 is %r" % (read_text(os.path.join(work, "result1.txt")), path_of[0]))
    failures.expect(read_text(os.path.join(work, "result2.txt")) == "chosen\t%s" % path_of[1], case + ", double click",
                    "chose %r, line 1 is %r" % (read_text(os.path.join(work, "result2.txt")), path_of[1]))
    failures.expect(read_text(os.path.join(work, "result3.txt")) == "closed", case + ", Cancel",
                    "ended with %r" % read_text(os.path.join(work, "result3.txt")))
    viewed = read_text(os.path.join(work, "hlp-viewed.txt"))
    failures.expect(viewed is not None and path_of[2] is not None and
                    viewed.lower().endswith('"%s"' % path_of[2].lower()),
                    case + ", View", "the .HLP program's command line is %r, line 2 is %r" % (viewed, path_of[2]))
    failures.expect(code == 0, case, "windrive ended with %r" % code)


def main():
    for tool in ("Xvfb",):
        if not shutil.which(tool):
            print("FAIL %s is missing" % tool)
            return 1
    args = winerun.parse_args()
    probe = winerun.built_program(args, os.path.join("tests", "corvex", "corvex_help_list_probe.exe"))
    recorder = winerun.built_program(args, os.path.join("tests", "corvex", "corvex_view_recorder.exe"))
    windrive = winerun.built_program(args, os.path.join("tests", "windrive.exe"))
    work = os.path.abspath(winerun.scratch_dir(args.build_dir, "corvex_help_list"))
    work_w = winerun.windows_path(args.build_dir, work)
    tree = os.path.join(work, "tree")
    os.makedirs(tree)
    make_tree(tree)
    failures = sfx_support.Failures("corvex_help_list")
    with private_display.start() as display:
        env = prepare(args, work, display)
        try:
            for extension in (".hlp", ".mvb"):
                register_recorder(args, env, extension, winerun.windows_path(args.build_dir, recorder),
                                  work_w + "\\hlp-viewed.txt")
            junction = make_junction(env, args.build_dir, tree)
            script = os.path.join(work, "script.txt")
            with open(script, "w", newline="\r\n") as f:
                f.write("\n".join(script_lines(work_w)) + "\n")
            log = os.path.join(work, "log.txt")
            subprocess.run([WINE64, winerun.windows_path(args.build_dir, windrive), "--timeout", str(RUN_SECONDS),
                            winerun.windows_path(args.build_dir, script), winerun.windows_path(args.build_dir, log),
                            winerun.windows_path(args.build_dir, probe), DRIVE + ":\\sub", work_w + "\\result"],
                           env=env, cwd=args.build_dir, capture_output=True, timeout=RUN_SECONDS + 60,
                           stdin=subprocess.DEVNULL)
            if not os.path.exists(log):
                raise SystemExit("windrive wrote no log")
            lines, code = read_log(log)
            judge(work, lines, code, junction, failures)
            print("junction made by mklink /j: %s" % junction)
        finally:
            winerun.stop_prefix_wine(env)
    failures.finish()
    return 0


if __name__ == "__main__":
    sys.exit(main())
