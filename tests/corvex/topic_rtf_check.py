"""The topics of every fixture converted by help_convert and read back by
real RTF readers: LibreOffice (through lo_reading.py) and unrtf --text,
with the strict reader (rtf_strict.py) judging every file's syntax.

For re-compilation each topic (topics begin on a new page) has its
context names ('#', compared by hash: names are rebuilt from hashes), its
title ('$'), keywords ('K'), browse code ('+': one group per browse list,
places counting from 1) and entry macros ('!') as footnotes; its visible
text is the description's text runs, the runs after a font change in that
font's face, bold and italic; its hidden texts are the hotspots' targets
(">window", "@file", "!macro"); its table cells hold the cells' texts and
its pictures are referenced as {bmA name}; the paragraphs of
non-scrolling regions keep with the next. With SplitRtf the 153rd topic
opens the second file. With Localize the titles, keywords and texts are
entries of a text file beside the help file, named in their place. For printing there are no footnotes: every context
is a bookmark "B" + name, every hotspot into a context a page reference,
every keyword an index mark, every title a contents mark (level 2 after a
browse predecessor), every picture is embedded, and the file holds the
TOC and INDEX fields."""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "hlpgen"))
import corvex_fixtures  # noqa: E402
import hlpgen  # noqa: E402
import lo_reading  # noqa: E402
import rtf_strict  # noqa: E402

JUMPS = 0x0020
RECOMPILE = 0x0038    # browse sequences (two passes), page breaks, Jumps
PRINT = 0x1727        # printing with Jumps, page links, contents and index
SPLIT = RECOMPILE | 0x0800
LOCALIZE = RECOMPILE | 0x4000
LOCALIZED = ("hc31-raw", "hc31-odd-strings")
NEW_TOPIC = b"------------------- New topic -------------------"
TOPICS_PER_FILE = 152
WINDOW_MAIN = 255
PICTURE = re.compile(r"\{bm([clr])(wd)? ([^}]*)\}")
HC30_HASH_BIAS = 16


def shown(text):
    """A help-file text as a reader shows it (bytes in Windows-1252)."""
    return text.encode("latin-1").decode("cp1252", errors="replace")


def shown_text(text):
    """Topic text as written: control bytes other than tab as "(0xhh)"."""
    return "".join("(0x%02x)" % ord(c) if ord(c) < 0x20 and c != "\t" else c for c in shown(text))


def dense(text):
    return "".join(c for c in text if not c.isspace())


def hash_of(name):
    """The hash of a context: a name, a hash in hex as page links write
    it, or a number (an HC30 topic's)."""
    if isinstance(name, int):
        return name
    if re.fullmatch(r"0x[0-9A-F]{8}", name):
        return int(name, 16)
    return hlpgen.context_hash(name) & 0xFFFFFFFF


def same_name(got, want):
    """A context name as written (rebuilt from its hash) and a wanted one."""
    return hash_of(got) == hash_of(want)


def describe(desc):
    """Per topic what a reader must find: {title, contexts, keywords,
    macros, runs [(char, font)], targets, cells, pictures, texts}. HC30
    files name their topics by number (the hash of topic n is n + 16), and
    have no contexts to give bookmarks."""
    windows = [w["name"] for w in desc.get("windows_first", []) + desc.get("windows", [])]
    topics = []
    for topic in desc["topics"]:
        runs, targets, cells, pictures, texts = [], [], [], [], []
        font = None

        def walk(parts):
            nonlocal font
            for part in parts:
                if isinstance(part, str):
                    runs.extend((c, font) for c in dense(shown_text(part)))
                    texts.append(part)
                elif part[0] == "font":
                    font = part[1]
                elif part[0] in ("jump", "popup"):
                    targets.append(("context", part[1], ""))
                elif part[0] == "jumpto":
                    _, target, window, other = part
                    suffix = ""
                    if isinstance(window, int):
                        suffix += ">" + ("main" if window == WINDOW_MAIN else windows[window])
                    elif window:
                        suffix += ">" + window
                    if other:
                        suffix += "@" + other
                    targets.append(("context", target, suffix))
                elif part[0] == "macro":
                    targets.append(("macro", "!" + part[1], ""))
                elif part[0] == "picture":
                    pictures.append(part[2] if len(part) > 2 else "c")
                elif part[0] == "embedded":
                    pictures.append((part[2] if len(part) > 2 else "c") + "wd")

        for paragraph in topic.get("nonscroll", []) + topic.get("paragraphs", [[topic.get("title", "") + " text."]]):
            if isinstance(paragraph, dict) and "columns" in paragraph:
                for cell in paragraph["cells"]:
                    cells.append(dense(shown("".join(p for p in cell if isinstance(p, str)))))
                    walk(cell)
            else:
                walk(paragraph["runs"] if isinstance(paragraph, dict) else paragraph)
        hc30 = desc["version"] == "HC30"
        topics.append({"title": topic.get("title", ""),
                       "contexts": [len(topics) + HC30_HASH_BIAS] if hc30 else topic.get("contexts", []),
                       "bookmarks": [] if hc30 else topic.get("contexts", []),
                       "keywords": topic.get("keywords", []), "macros": topic.get("macros", []),
                       "runs": runs, "targets": targets, "cells": cells, "pictures": pictures, "texts": texts})
    return topics


def browse_places(desc):
    """{topic: place} and {topic: list number} of the browse lists."""
    places, lists = {}, {}
    for number, group in enumerate(desc.get("browse", [])):
        for place, topic in enumerate(group):
            places[topic] = place + 1
            lists[topic] = number
    return places, lists


def split_topics(events, starts):
    """The events per topic; a topic starts where `starts` says."""
    topics = []
    for event in events:
        if starts(event) or not topics:
            topics.append([])
        topics[-1].append(event)
    return topics


def visible(events):
    """(chars with their props, hidden texts, pictures, cells) of a topic."""
    chars, hidden, cells = [], [], []
    current = None
    cell = None
    for i, event in enumerate(events):
        kind = event[0]
        if kind == "char":
            c, props = event[1], event[2]
            if props.get("hidden"):
                current = (current or "") + c
                continue
            if current is not None:
                hidden.append(current)
                current = None
            # The footnote's mark stands before its note.
            if i + 1 < len(events) and events[i + 1][0] == "note":
                continue
            chars.append((c, props))
            if cell is not None:
                cell.append(c)
        elif kind in ("cell", "endtable"):
            if cell is not None:
                cells.append(dense("".join(cell)))
            cell = [] if kind == "cell" else None
        elif kind == "par" and current is not None:
            hidden.append(current)
            current = None
    if cell is not None:
        cells.append(dense("".join(cell)))
    text = "".join(c for c, _ in chars)
    pictures = [m.group(1) + (m.group(2) or "") for m in PICTURE.finditer(text)]
    # Picture references are text of their own: their characters go.
    kept = []
    at = 0
    for m in PICTURE.finditer(text):
        kept.extend(chars[at:m.start()])
        at = m.end()
    kept.extend(chars[at:])
    return [(c, p) for c, p in kept if not c.isspace()], hidden, pictures, cells


def check_target(got, want):
    kind, name, suffix = want
    if kind == "macro":
        return got == shown(name)
    match = re.fullmatch(r"%?([^>@]*)(.*)", got, re.S)
    return bool(match) and same_name(match.group(1), name) and match.group(2) == shown(suffix)


def check_topic_text(label, want, events, fonts, failures):
    chars, hidden, pictures, cells = visible(events)
    got = "".join(c for c, _ in chars)
    expected = "".join(c for c, _ in want["runs"])
    if got != expected:
        failures.append("%s: the text reads %r, the topic holds %r" % (label, got, expected))
        return
    for (c, props), (_, font) in zip(chars, want["runs"]):
        if font is None:
            continue
        face, bold, italic = fonts[font]
        if props.get("face") != face or props.get("bold", False) != bold or props.get("italic", False) != italic:
            failures.append("%s: %r is shown in %r, font %d is %r" % (label, c, props, font, fonts[font]))
            break
    if len(hidden) != len(want["targets"]) or not all(map(check_target, hidden, want["targets"])):
        failures.append("%s: the hidden targets are %r, the hotspots %r" % (label, hidden, want["targets"]))
    if pictures != want["pictures"]:
        failures.append("%s: picture references %r, the topic has %r" % (label, pictures, want["pictures"]))
    if cells != want["cells"]:
        failures.append("%s: the table cells hold %r, the rows %r" % (label, cells, want["cells"]))


def check_footnotes(label, want, notes, browse, failures):
    """The footnotes of one topic; browse is (list number, place) or None."""
    by_mark = collections.defaultdict(list)
    for body in notes:
        by_mark[body[:1]].append(body[1:])
    if len(by_mark["#"]) != len(want["contexts"]) or \
            not all(any(same_name(got, name) for got in by_mark["#"]) for name in want["contexts"]):
        failures.append("%s: '#' footnotes %r for the contexts %r" % (label, by_mark["#"], want["contexts"]))
    if by_mark["$"] != ([shown(want["title"])] if want["title"] else []):
        failures.append("%s: '$' footnotes %r for the title %r" % (label, by_mark["$"], want["title"]))
    keywords = [k for body in by_mark["K"] for k in body.split(";")]
    if sorted(keywords) != sorted(shown(k) for k in want["keywords"]):
        failures.append("%s: 'K' footnotes %r for the keywords %r" % (label, by_mark["K"], want["keywords"]))
    if by_mark["!"] != [shown(m) for m in want["macros"]]:
        failures.append("%s: '!' footnotes %r for the macros %r" % (label, by_mark["!"], want["macros"]))
    codes = by_mark["+"]
    if browse is None:
        if codes:
            failures.append("%s: a browse code %r without a browse sequence" % (label, codes))
        return None
    match = re.fullmatch(r"grp([0-9A-F]{4}):(\d+)", codes[0]) if len(codes) == 1 else None
    if not match or int(match.group(2)) != browse[1]:
        failures.append("%s: '+' footnotes %r, the topic is number %d of its sequence" % (label, codes, browse[1]))
        return None
    return match.group(1)


def check_recompile(label, desc, events, failures):
    wanted = describe(desc)
    topics = split_topics(events, lambda e: e[0] == "break")
    if len(topics) != len(wanted):
        failures.append("%s: %d topics read, the help file has %d" % (label, len(topics), len(wanted)))
        return
    fonts = [(f[0], bool(f[3] & 1), bool(f[3] & 2)) for f in hlpgen.expected_fonts(desc.get("fonts"))]
    places, lists = browse_places(desc)
    groups = {}
    for number, (want, got) in enumerate(zip(wanted, topics)):
        topic_label = "%s topic %d" % (label, number)
        notes = [e[1] for e in got if e[0] == "note"]
        browse = (lists[number], places[number]) if number in places else None
        group = check_footnotes(topic_label, want, notes, browse, failures)
        if group is not None:
            groups.setdefault(lists[number], set()).add(group)
        check_topic_text(topic_label, want, got, fonts, failures)
    named = [g for g in groups.values()]
    if any(len(g) != 1 for g in named) or len({next(iter(g)) for g in named}) != len(named):
        failures.append("%s: browse groups %r for the browse lists" % (label, groups))


def bookmark_hash(name):
    return hash_of(name[1:])


def marks(data):
    """The \\tc entries (text, level) and the \\xe entries' texts of the
    file as the strict reading gives them: LibreOffice reads every \\tc
    entry as level 1 and drops backslashes from both kinds."""
    contents, index = [], []
    entry, depth, level = None, 0, 0
    for kind, value in rtf_strict.tokens(data):
        if kind == "word" and value[0] in ("tc", "xe") and entry is None:
            entry, depth, level = bytearray(), 0, 0
            target = contents if value[0] == "tc" else index
            continue
        if kind == "word" and value[0] == "tcl" and contents and contents[-1][1] is None:
            contents[-1] = (contents[-1][0], value[1])
        if entry is None:
            continue
        if kind == "open":
            depth += 1
        elif kind == "close":
            depth -= 1
            if depth <= 0:
                text = shown(bytes(entry).decode("latin-1"))
                target.append((text, None) if target is contents else text)
                entry = None
        elif kind in ("byte", "hex"):
            entry.append(value)
        elif kind == "word" and value[0] == "tab":
            entry.append(0x09)
    return contents, index


def lossy(text):
    return text.replace("\\", "").replace('"', "")


def check_print(label, desc, events, data, failures):
    wanted = describe(desc)
    if any(e[0] == "note" for e in events):
        failures.append("%s: printing output has footnotes" % label)
    contents, index = marks(data)
    places, _ = browse_places(desc)
    want_tocs = [(shown(t["title"]), 2 if places.get(n, 1) > 1 else 1) for n, t in enumerate(wanted) if t["title"]]
    read_tocs = [lossy(e[1]) for e in events if e[0] == "toc"]
    if contents != want_tocs or read_tocs != [lossy(t) for t, _ in want_tocs]:
        failures.append("%s: contents marks %r (LibreOffice %r), the titles %r" % (label, contents, read_tocs, want_tocs))
    want_marks = sorted(shown(k) for t in wanted for k in t["keywords"])
    read_marks = sorted(lossy(e[1]) for e in events if e[0] == "index")
    if sorted(index) != want_marks or read_marks != sorted(lossy(k) for k in want_marks):
        failures.append("%s: index marks %r (LibreOffice %r) for the keywords %r" % (label, index, read_marks, want_marks))
    bookmarks = sorted(bookmark_hash(e[1]) for e in events if e[0] == "bookmark")
    want_bookmarks = sorted(hash_of(c) for t in wanted for c in t["bookmarks"])
    if bookmarks != want_bookmarks or not all(e[1].startswith("B") for e in events if e[0] == "bookmark"):
        failures.append("%s: bookmarks %r for the contexts" % (label, [e[1] for e in events if e[0] == "bookmark"]))
    refs = [bookmark_hash(e[1]) for e in events if e[0] == "pageref"]
    want_refs = [hash_of(t[1]) for w in wanted for t in w["targets"] if t[0] == "context"]
    if refs != want_refs:
        failures.append("%s: page references %r for the hotspots %r" % (label, refs, want_refs))
    embedded = sum(1 for e in events if e[0] == "picture")
    if embedded != sum(len(t["pictures"]) for t in wanted) or PICTURE.search("".join(e[1] for e in events if e[0] == "char")):
        failures.append("%s: %d pictures embedded, the topics show %d" %
                        (label, embedded, sum(len(t["pictures"]) for t in wanted)))
    flat = data.replace(b"\n", b"")
    for field in (b"{\\*\\fldinst TOC \\\\f}", b"{\\*\\fldinst{\\f0\\cf1 INDEX \\\\h "):
        if field not in flat:
            failures.append("%s: no %r field" % (label, field))


def check_localize(label, desc, events, text_file, failures):
    """The RTF names entries of the text file: '$' a title, 'K' a keyword
    list, the visible text the texts; a separator line between topics."""
    if not os.path.isfile(text_file):
        failures.append("%s: no %s beside the help file" % (label, os.path.basename(text_file)))
        return
    with open(text_file, "rb") as f:
        lines = f.read().split(b"\n")
    entries = {}
    for line in lines:
        match = re.fullmatch(rb"((?:Ttl|Key|Txt)#\d{5})=(.*)", line, re.S)
        if match:
            entries[match.group(1).decode()] = match.group(2).decode("latin-1")
    if lines.count(NEW_TOPIC) != len(desc["topics"]) - 1:
        failures.append("%s: %d topic separators for %d topics" % (label, lines.count(NEW_TOPIC), len(desc["topics"])))
    topics = split_topics(events, lambda e: e[0] == "break")
    wanted = describe(desc)
    if len(topics) != len(wanted):
        failures.append("%s: %d topics read, the help file has %d" % (label, len(topics), len(wanted)))
        return
    for number, (want, got) in enumerate(zip(wanted, topics)):
        notes = {body[:1]: body[1:] for body in (e[1] for e in got if e[0] == "note")}
        title = shown(entries.get(notes.get("$", ""), "?"))
        keywords = shown(entries.get(notes.get("K", ""), ""))
        ids = re.findall(r"Txt#\d{5}", "".join(c for c, _ in visible(got)[0]))
        text = dense("".join(shown(entries.get(i, "?")) for i in ids))
        # An entry is one line: its control characters are blanks.
        def one_line(value):
            return shown(re.sub(r"[\x00-\x1f]", " ", value))
        want_text = dense(one_line("".join(want["texts"])))
        if title != one_line(want["title"]) or \
                sorted(keywords.split(";")) != sorted(one_line(k) for k in want["keywords"]) or text != want_text:
            failures.append("%s topic %d: the entries give %r, %r, %r" % (label, number, title, keywords, text))


def check_non_scrolling(label, desc, data, failures):
    """The paragraphs of the non-scrolling regions, and only those, keep
    with the next."""
    got = data.replace(b"\n", b"").count(b"\\pard\\keepn\\s1")
    want = sum(len(t.get("nonscroll", [])) for t in desc["topics"])
    if got != want:
        failures.append("%s: %d non-scrolling paragraphs, the topics have %d" % (label, got, want))


def check_unrtf(label, desc, path, failures):
    result = subprocess.run(["unrtf", "--text", path], capture_output=True, timeout=60)
    text = dense(result.stdout.decode("utf-8", errors="replace"))
    if result.returncode != 0:
        failures.append("%s: unrtf ends with %d" % (label, result.returncode))
        return
    for number, want in enumerate(describe(desc)):
        # unrtf shows hidden text too: each run of text must be there.
        for part in want["texts"]:
            if part.isascii() and dense(shown_text(part)) not in text:
                failures.append("%s: unrtf does not show %r of topic %d" % (label, part, number))
                return


# The warnings that say content is missing from the output (an illegal
# picture reference, a dropped table row or record, a file not created, an
# unknown picture, a cut text, lost topics or pictures), and the last one of
# a run that had any, which counts them.
LOSS_WARNINGS = {16, 17, 20, 31, 33, 35, 41, 42, 43}
CONTENT_LOST = 44


def check_writer_warnings(tool, want, hlp, scratch, failures):
    """A hostile fixture whose damage only the writer sees: each warning
    once, with its number, then the count of losses, and a well-formed
    RTF."""
    out = os.path.join(scratch, want["name"])
    code, messages = convert(tool, RECOMPILE, hlp, out)
    got = [[m["warning"], m["first"]] for m in map(json.loads, messages.splitlines()) if "warning" in m]
    expected = list(want["expect"]["writer_warnings"])
    losses = sum(1 for warning in expected if warning[0] in LOSS_WARNINGS)
    if losses:
        expected.append([CONTENT_LOST, losses])
    if code != 2 or got != expected:
        failures.append("%s: exit code %d, warnings %r, expected %r" % (want["name"], code, got, expected))
    if os.path.isfile(os.path.join(out, want["name"] + ".RTF")):
        strict(want["name"], os.path.join(out, want["name"] + ".RTF"), failures)


def convert(tool, options, hlp, out):
    os.makedirs(out)
    result = subprocess.run([tool, "%x" % options, os.path.abspath(hlp), out], capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("latin-1")


def strict(label, path, failures):
    """The file's bytes when the strict reading accepts them, else None."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        rtf_strict.read(data)
        return data
    except rtf_strict.RtfError as error:
        failures.append("%s: %s" % (label, error))
        return None


def main():
    tool = corvex_fixtures.built_tool("HELP_CONVERT")
    if not tool:
        return 1
    failures = []
    if not subprocess.run(["sh", "-c", "command -v unrtf"], capture_output=True).returncode == 0:
        failures.append("unrtf is missing (scripts/install-deps.sh installs it)")
    descriptions = {d["name"]: d for d in hlpgen.FIXTURES}
    cases = [(want, hlp) for want, hlp in corvex_fixtures.fixtures() if "hostile" not in want]
    if not any(len(descriptions.get(w["name"], {}).get("topics", [])) > TOPICS_PER_FILE for w, _ in cases):
        failures.append("no fixture has more topics than one split file takes")
    warned = [(w, h) for w, h in corvex_fixtures.fixtures() if "writer_warnings" in w.get("expect", {})]
    if not warned:
        failures.append("the fixture with topic-writer warnings is missing")
    with tempfile.TemporaryDirectory() as scratch:
        for want, hlp in warned:
            check_writer_warnings(tool, want, hlp, scratch, failures)
        batch = os.path.join(scratch, "rtf")
        os.makedirs(batch)
        jobs = []  # (label, mode, desc, rtf path in the batch)
        for want, hlp in cases:
            desc = descriptions.get(want["name"])
            if desc is None:
                failures.append("%s: no description in hlpgen.py" % want["name"])
                continue
            modes = [("recompile", RECOMPILE), ("print", PRINT)]
            if len(desc["topics"]) > TOPICS_PER_FILE:
                modes.append(("split", SPLIT))
            if desc["name"] in LOCALIZED:
                modes.append(("localize", LOCALIZE))
            for mode, options in modes:
                label = "%s (%s)" % (want["name"], mode)
                out = os.path.join(scratch, want["name"] + "-" + mode)
                source = hlp
                if mode == "localize":
                    # The text file goes beside the help file.
                    os.makedirs(out + "-in")
                    source = os.path.join(out + "-in", os.path.basename(hlp))
                    shutil.copy(hlp, source)
                code, messages = convert(tool, options, source, out)
                if code != 2 or '"fatal"' in messages:
                    failures.append("%s: exit code %d, messages %s" % (label, code, messages))
                    continue
                names = sorted(n for n in os.listdir(out) if n.upper().endswith(".RTF"))
                for number, name in enumerate(names):
                    copy = os.path.join(batch, "%s-%s-%d.rtf" % (want["name"], mode, number + 1))
                    os.rename(os.path.join(out, name), copy)
                    jobs.append((label + " " + name, mode, desc, copy))
        read = lo_reading.convert([j[3] for j in jobs], batch, scratch)
        if read is None:
            failures.append("soffice is missing (scripts/install-deps.sh installs libreoffice-writer-nogui)")
            return corvex_fixtures.finish(failures, "")
        split_files = collections.defaultdict(list)
        for label, mode, desc, path in jobs:
            data = strict(label, path, failures)
            if data is None:
                continue
            if not read[path]:
                failures.append("%s: LibreOffice cannot read it" % label)
                continue
            events = lo_reading.reading(read[path])
            if mode == "recompile":
                check_recompile(label, desc, events, failures)
                check_non_scrolling(label, desc, data, failures)
                check_unrtf(label, desc, path, failures)
            elif mode == "print":
                check_print(label, desc, events, data, failures)
            elif mode == "localize":
                text_file = os.path.join(scratch, desc["name"] + "-localize-in", desc["name"] + ".TXT")
                check_localize(label, desc, events, text_file, failures)
            else:
                split_files[desc["name"]].append((label, desc, events))
        for name, files in split_files.items():
            check_split(files, failures)
    return corvex_fixtures.finish(failures, "%d fixtures' topics read back by LibreOffice and unrtf" % len(cases))


def check_split(files, failures):
    """Two files: the first ends after TOPICS_PER_FILE topics, the second
    begins with the next one's title."""
    label, desc, _ = files[0]
    titles = [[e[1][1:] for e in events if e[0] == "note" and e[1].startswith("$")] for _, _, events in files]
    want = [t["title"] for t in desc["topics"]]
    expected = [want[i:i + TOPICS_PER_FILE] for i in range(0, len(want), TOPICS_PER_FILE)]
    if titles != expected:
        failures.append("%s: the split files hold %r titles, %r expected" %
                        (label, [len(t) for t in titles], [len(t) for t in expected]))


if __name__ == "__main__":
    sys.exit(main())
