"""Whole conversions by help_convert, judged against what hlpgen.py wrote
into each fixture's JSON and by the strict RTF reader (rtf_strict.py).

For re-compilation the project file's option lines lie under [options]
whatever their order in |SYSTEM, then come [Config], [Windows] and [GROUPS]
with their records' lines in file order, [Baggage] names files that hold the baggage's
bytes, [Map] names each map number's context (by its hash, as names are
rebuilt from hashes), and [Files] names the RTF file. For printing only the
RTF file is written, with the title in its page header. Every RTF passes
the strict reading and gives the fixture's face names back. Hostile files
end with exit code 1 and one fatal error, or 2 and a well-formed RTF, and
nothing is ever created outside the output directory: names such as
..\\..\\x, C:\\x, \\x, a/b and CON come out as the table below has them.
Damage that loses topics (an empty |TOPIC, links past the end or over
topics) or a printed picture gives a warning where it happens and a last
warning that the conversion lost content."""

import contextlib
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "hlpgen"))
import corvex_fixtures  # noqa: E402
import hlpgen  # noqa: E402
import rtf_strict  # noqa: E402

RECOMPILE = 0x0038    # ForPrint clear, with the options the forcing rule sets then
PRINT = 0x1607        # ForPrint, NoShg, pictures embedded, Toc, Index, progress
SPLIT = RECOMPILE | 0x0800
EXIT_CONVERTED = 2
EXIT_FATAL = 1
HC30_HASH_BIAS = 16   # HC30 names topic n (from 0) by the hash n + 16

SAFE_NAMES = {
    "..\\..\\x": "______x",
    "C:\\x": "C__x",
    "\\x": "_x",
    "a/b": "a_b",
    "CON": "_CON",
}
CONTENTS_NEAR = 5
GROUP_SKIP = 5
TOPICS_LOST, NO_TOPICS, PICTURE_LOST, CONTENT_LOST = 41, 42, 43, 44


def one_line(data):
    """A value as the project writes it: up to its NUL, control bytes as blanks."""
    data = data.split(b"\0")[0]
    return bytes(0x20 if b < 0x20 or b == 0x7F else b for b in data)


def run(tool, options, hlp, scratch):
    """(exit code, messages, output directory) of one conversion in a fresh
    directory two levels below `scratch`."""
    out = os.path.join(scratch, "out", "deeper")
    os.makedirs(out)
    result = subprocess.run([tool, "%x" % options, hlp, out], capture_output=True, timeout=60)
    messages = [json.loads(line) for line in result.stdout.decode("ascii").splitlines() if line.strip()]
    return result.returncode, messages, out


@contextlib.contextmanager
def conversion(tool, options, hlp, label, failures):
    """Runs one conversion in a scratch directory and yields (exit code,
    messages, output directory); afterwards nothing may lie outside the
    output directory."""
    with tempfile.TemporaryDirectory() as scratch:
        scratch = os.path.realpath(scratch)
        code, messages, out = run(tool, options, hlp, scratch)
        yield code, messages, out
        extra = strays(scratch, out)
        if extra:
            failures.append("%s: files outside the output directory: %r" % (label, extra))


def strays(scratch, out):
    """Files or folders created anywhere but inside the output directory."""
    found = []
    for folder, dirs, files in os.walk(scratch):
        for name in dirs + files:
            path = os.path.join(folder, name)
            if not (path + os.sep).startswith(out + os.sep) and not (out + os.sep).startswith(path + os.sep):
                found.append(os.path.relpath(path, scratch))
    return found


def sections(text):
    """[(section, line)] of a project file, in order."""
    current = None
    lines = []
    for line in text.split(b"\n"):
        if line.startswith(b"[") and line.endswith(b"]"):
            current = line[1:-1].decode("latin-1")
        elif line:
            lines.append((current, line))
    return lines


def group_line(data):
    text = data.split(b"\0")[0]
    dot = text.find(b".")
    if dot < 0:
        return b"Group=" + one_line(text)
    return b"Group=" + one_line(text[:dot]) + b", " + one_line(text[dot + GROUP_SKIP:])


def hash_of(name):
    return hlpgen.context_hash(name.decode("latin-1"))


def check_record_lines(want, lines, name, failures):
    """The |SYSTEM part of the project: the option lines (title, copyright,
    contents, icon, citation) under [options] whatever their order in
    |SYSTEM, then [Config] with the macros, [Windows] with the window
    lines and [GROUPS], each in record order: a help compiler takes no
    option line in another section."""
    records = [(t, bytes.fromhex(h)) for t, h in want["system_records"]]
    expected = []
    if want["version"] == "HC30":
        expected.append(("options", b"Title=" + one_line(want["title"].encode("latin-1"))))
    for record_type, data in records:
        if record_type == 1 and data.split(b"\0")[0]:
            expected.append(("options", b"Title=" + one_line(data)))
        elif record_type == 2 and len(data.split(b"\0")[0]) > 2:
            expected.append(("options", b"CopyRight=" + one_line(data)))
        elif record_type == 3:
            expected.append(("options", ("contents", int.from_bytes(data[:4], "little"))))
        elif record_type == 5:
            expected.append(("options", b"ICON=ICON.ICO"))
        elif record_type == 8:
            expected.append(("options", b"Citation= " + one_line(data)))
    for section, kind in (("Config", 4), ("Windows", 6), ("GROUPS", 13)):
        for record_type, data in records:
            if record_type != kind:
                continue
            if kind == 4:
                expected.append((section, one_line(data)))
            elif kind == 6:
                expected.append((section, ("window", data)))
            else:
                expected.append((section, group_line(data)))
    got = lines[1:1 + len(expected)]
    if lines[:1] != [("options", b"Compress=FALSE" if not want["compressed"] else lines[0][1])] or \
            (want["compressed"] and lines[0][1] not in (b"Compress=HIGH", b"Compress=MEDIUM")):
        failures.append("%s: the project starts %r" % (name, lines[:1]))
    if len(got) != len(expected):
        failures.append("%s: the project has %r for the records %r" % (name, got, expected))
        return
    windows = iter(want.get("windows", []))
    for (want_section, want_line), (got_section, got_line) in zip(expected, got):
        if want_section != got_section:
            failures.append("%s: %r is in [%s], not [%s]" % (name, got_line, got_section, want_section))
        if isinstance(want_line, bytes):
            ok = want_line == got_line
        elif want_line[0] == "contents":
            near = [h for _, h, offset in want["contexts"] if abs(offset - want_line[1]) <= CONTENTS_NEAR]
            ok = got_line.startswith(b"Contents=") and hash_of(got_line[len(b"Contents="):]) in near
        else:
            window_name, caption = next(windows)
            prefix = window_name.encode("latin-1") + b"="
            if caption:
                prefix += b'"' + one_line(caption.encode("latin-1")) + b'",'
            ok = got_line.startswith(prefix) and got_line.count(b",") >= 4
        if not ok:
            failures.append("%s: the project has %r where %r belongs" % (name, got_line, want_line))


def check_baggage(want, lines, out, name, failures):
    listed = [line for section, line in lines if section == "Baggage"]
    expected = {SAFE_NAMES.get(n, n): bytes.fromhex(h) for n, h in want["baggage"].items()}
    if sorted(listed) != sorted(n.encode("latin-1") for n in expected):
        failures.append("%s: [Baggage] lists %r, the file holds %r" % (name, listed, sorted(expected)))
    for file_name, data in expected.items():
        path = os.path.join(out, file_name)
        if not os.path.isfile(path):
            failures.append("%s: the baggage file %r was not written" % (name, file_name))
            continue
        with open(path, "rb") as f:
            if f.read() != data:
                failures.append("%s: the baggage file %r differs from the help file's" % (name, file_name))


def check_map(want, lines, name, failures):
    got = {}
    for section, line in lines:
        if section == "Map":
            match = re.fullmatch(rb"#define (\S+) (-?\d+)", line)
            if not match:
                failures.append("%s: a [Map] line %r" % (name, line))
                continue
            got[int(match.group(2))] = hash_of(match.group(1))
    topics = {t["pos"]: t["number"] for t in want["topics"]}
    expected = {}
    for context, number, offset in want["map"]:
        if want["version"] == "HC30":
            expected[number] = topics[offset] + HC30_HASH_BIAS
        else:
            expected[number] = hlpgen.context_hash(context)
    if got != expected:
        failures.append("%s: [Map] gives hashes %r, the file maps %r" % (name, got, expected))


def read_rtf(path, want, name, failures):
    """The strict reading of an RTF file, its faces checked; None when broken."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        faces, destinations, paragraphs = rtf_strict.read(data)
    except rtf_strict.RtfError as error:
        failures.append("%s: %s is malformed: %s" % (name, os.path.basename(path), error))
        return None
    want_faces = {n: font[0].split(",")[0].encode("latin-1") for n, font in enumerate(want["fonts"])}
    if faces != want_faces:
        failures.append("%s: the font table gives %r, the file's faces are %r" % (name, faces, want_faces))
    return destinations, paragraphs


def check_messages(code, messages, name, mode, failures):
    """A whole help file converts without a fatal error and loses nothing."""
    fatal = [m for m in messages if "fatal" in m]
    lost = [m for m in messages if m.get("warning") in (TOPICS_LOST, NO_TOPICS, PICTURE_LOST, CONTENT_LOST)]
    if code != EXIT_CONVERTED or fatal or lost:
        failures.append("%s (%s): exit code %d, messages %r" % (name, mode, code, messages))
        return False
    return True


def check_recompile(tool, want, hlp, failures):
    name = want["name"]
    with conversion(tool, RECOMPILE, hlp, name, failures) as (code, messages, out):
        if not check_messages(code, messages, name, "re-compilation", failures):
            return
        with open(os.path.join(out, name + ".HPJ"), "rb") as f:
            lines = sections(f.read())
        check_record_lines(want, lines, name, failures)
        check_baggage(want, lines, out, name, failures)
        check_map(want, lines, name, failures)
        icons = [bytes.fromhex(h) for t, h in want["system_records"] if t == 5]
        if icons:
            with open(os.path.join(out, "ICON.ICO"), "rb") as f:
                if f.read() != icons[-1]:
                    failures.append("%s: ICON.ICO is not the icon record's data" % name)
        files = [line for section, line in lines if section == "Files"]
        if files != [(name + ".RTF").encode("latin-1")]:
            failures.append("%s: [Files] lists %r" % (name, files))
        read_rtf(os.path.join(out, name + ".RTF"), want, name, failures)


def check_print(tool, want, hlp, failures):
    name = want["name"]
    with conversion(tool, PRINT, hlp, name + " (printing)", failures) as (code, messages, out):
        if not check_messages(code, messages, name, "printing", failures):
            return
        written = sorted(os.listdir(out))
        if written != [name + ".RTF"]:
            failures.append("%s: printing wrote %r" % (name, written))
            return
        read = read_rtf(os.path.join(out, name + ".RTF"), want, name, failures)
        if read is None:
            return
        destinations, paragraphs = read
        header = (name + ".RTF\t" + want["title"][:72] + "\tPage  of  ").encode("latin-1")
        if header not in paragraphs:
            failures.append("%s: the page header is not among %r" % (name, paragraphs))
        if b"C:\\Program Files\\Velwin\\CORVEX.DOT" not in destinations:
            failures.append("%s: no template reference in %r" % (name, destinations))


def check_split(tool, want, hlp, failures):
    with conversion(tool, SPLIT, hlp, want["name"] + " (split)", failures) as (code, messages, out):
        first = want["name"][:6] + "1.RTF"
        if code != EXIT_CONVERTED or not os.path.isfile(os.path.join(out, first)):
            failures.append("%s: split output gave %d, %r" % (want["name"], code, os.listdir(out)))


def check_hostile(tool, want, hlp, failures):
    name = want["name"]
    for mode, options in (("re-compilation", RECOMPILE), ("printing", PRINT)):
        label = "%s (%s)" % (name, mode)
        try:
            with conversion(tool, options, hlp, label, failures) as (code, messages, out):
                fatal = [m for m in messages if "fatal" in m]
                if code == EXIT_CONVERTED and not fatal:
                    read_rtf(os.path.join(out, name + ".RTF"), want, label, failures)
                elif code != EXIT_FATAL or len(fatal) != 1:
                    failures.append("%s: exit code %d, messages %r" % (label, code, messages))
                if want.get("hostile") == "names" and mode == "re-compilation":
                    with open(os.path.join(out, name + ".HPJ"), "rb") as f:
                        check_baggage(want, sections(f.read()), out, name, failures)
        except subprocess.TimeoutExpired:
            failures.append("%s: no end within the time-out" % label)


MANY_TOPICS = 40


def lost_content_cases():
    """(case, description, options, the warning that names the loss): damage
    that loses topics or a picture without a fatal error."""
    pictures = dict([d for d in hlpgen.FIXTURES if d["name"] == "hc31-pictures"][0])
    pictures["extra_files"] = {"|bm2": b"xx" + bytes(30)}  # no picture file: copied as .SHG
    many = hlpgen.sample_topics(MANY_TOPICS)
    return [
        ("a |TOPIC of size 0", hlpgen.base_description("lost", "HC31", hostile="topic-empty"), PRINT, NO_TOPICS),
        ("a link past the last block", hlpgen.base_description("lost", "HC31", topics=many, browse=[],
                                                                hostile="topiclink-past-end"), PRINT, TOPICS_LOST),
        ("a link past topics 5 to 8", hlpgen.base_description("lost", "HC31", topics=many, browse=[],
                                                               hostile="topiclink-skip"), RECOMPILE, TOPICS_LOST),
        ("an unreadable picture in a printed document", dict(pictures, name="lost"), PRINT, PICTURE_LOST),
    ]


def check_lost_content(tool, failures):
    """A conversion that lost content warns where it lost it and says so in
    its last message; a printed document holds no picture reference."""
    with tempfile.TemporaryDirectory() as folder:
        for case, desc, options, warning in lost_content_cases():
            data, _ = hlpgen.build(dict(desc, expect={"writer_warnings": [warning]}))
            hlp = os.path.join(folder, "lost.hlp")
            with open(hlp, "wb") as f:
                f.write(data)
            with conversion(tool, options, hlp, case, failures) as (code, messages, out):
                ids = [m.get("warning") for m in messages]
                if code != EXIT_CONVERTED or warning not in ids or ids[-1:] != [CONTENT_LOST]:
                    failures.append("%s: exit code %d, messages %r: expected warning %d and %d last" %
                                    (case, code, messages, warning, CONTENT_LOST))
                if options == PRINT and os.path.exists(os.path.join(out, "lost.RTF")):
                    with open(os.path.join(out, "lost.RTF"), "rb") as f:
                        if b"\\{bm" in f.read():
                            failures.append("%s: a picture reference stands in the printed document" % case)


def main():
    tool = corvex_fixtures.built_tool("HELP_CONVERT")
    if not tool:
        return 1
    failures = []
    cases = corvex_fixtures.fixtures()
    if not any(want.get("hostile") == "names" for want, _ in cases):
        failures.append("the fixture with hostile names is missing")
    for want, hlp in cases:
        if "hostile" in want:
            check_hostile(tool, want, hlp, failures)
            continue
        check_recompile(tool, want, hlp, failures)
        check_print(tool, want, hlp, failures)
        if len(want["name"]) > 6:
            check_split(tool, want, hlp, failures)
    check_lost_content(tool, failures)
    return corvex_fixtures.finish(failures, "%d help files converted for re-compilation and printing" % len(cases))


if __name__ == "__main__":
    sys.exit(main())
