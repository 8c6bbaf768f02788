#!/usr/bin/env python3
"""Builds a WinHelp file from a short help text, with hlpgen.py's writer.

    python3 help_from_text.py TEXT.txt OUT.HLP

The text (UTF-8, written into the help file in code page 1252) holds
`title:` and `copyright:` lines, then topics: a line `topic CONTEXT Title`
starts one, its paragraphs follow, separated by blank lines. Lines starting
with '#' are comments. The first topic is the contents; every topic has
its title as a keyword, so the index lists each one, and the topics form
one browse sequence."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hlpgen  # noqa: E402


def parse(text):
    """(title, copyright, topics) of a help text; SystemExit on a malformed one."""
    title, copyright_text, topics = None, "", []
    paragraph = []

    def close_paragraph():
        if paragraph:
            if not topics:
                raise SystemExit("help_from_text: text before the first topic")
            topics[-1]["paragraphs"].append([" ".join(paragraph)])
            del paragraph[:]

    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("#"):
            continue
        if not topics and stripped.startswith("title:"):
            title = stripped[len("title:"):].strip()
        elif not topics and stripped.startswith("copyright:"):
            copyright_text = stripped[len("copyright:"):].strip()
        elif stripped.startswith("topic "):
            close_paragraph()
            fields = stripped.split(None, 2)
            if len(fields) != 3:
                raise SystemExit("help_from_text: a topic line needs a context and a title: %r" % line)
            topics.append({"title": fields[2], "contexts": [fields[1]], "keywords": [fields[2]], "paragraphs": []})
        elif stripped:
            paragraph.append(stripped)
        else:
            close_paragraph()
    close_paragraph()
    if not title or not topics:
        raise SystemExit("help_from_text: a help text needs a title and at least one topic")
    return title, copyright_text, topics


def description(name, text):
    title, copyright_text, topics = parse(text)
    return hlpgen.base_description(name, "HC31", title=title, copyright=copyright_text, topics=topics,
                                   browse=[list(range(len(topics)))], map=[], baggage={}, windows=[],
                                   citation=title, lz77=True)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        desc = description(os.path.splitext(os.path.basename(argv[2]))[0], f.read())
    data, _ = hlpgen.build(desc)
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
