#!/usr/bin/env python3
"""Lists the text ids the product sources use, and the ids the text
inventory says have wording, for the text-inventory test.

    python3 used_text_ids.py OUTPUT.inc INVENTORY.tsv SOURCE-DIR...

A text id is used where the code names it:
- a numeric argument of a call whose parameter at that place is a text id:
  GetText(834), showErrorBox1(14, 1); the text-id parameters are found in the
  sources' own declarations (an int parameter whose name holds "text" or
  "Text", such as `int textId` or `int buttonTextId`, or an id parameter of a
  function whose name holds "Text", such as GetText(int id));
- a named constant or enumerator (`k...`) given a number or a list of numbers,
  when its name says it is a text (kText..., ...Text, ...TextId, ...Key,
  ...KeyText, ...Texts for a table of ids) or when it appears in such an argument (GetText(kDatesKey),
  GetText(kSortWordKeys[n]), showErrorBox1(kLowMemoryTextId, ...)).

The output defines kUsedTextIds, {id, "file:line"} rows, one per place, so a
failing id names where the code uses it, and kWordedInventoryIds, the ids
whose inventory row (docs/text-inventory.tsv) says "yes" in its wording
column. The script fails when either list is empty, so a broken scan cannot
pass as an empty list.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".inc")
DECLARATION = re.compile(r"\b(\w+)\)?\s*\(([^()]*)\)\s*(?:const\s*)?[;{]", re.S)
TEXT_PARAMETER = re.compile(r"^\s*(?:const\s+)?(?:int|int32_t)\s+(\w*[tT]ext\w*)\s*$")
# In a function whose name says it handles texts, an id parameter is a text id.
ID_PARAMETER = re.compile(r"^\s*(?:const\s+)?(?:int|int32_t)\s+(id|\w+Id)\s*$")
DEFINITION = re.compile(r"\b(k[A-Z]\w*)\s*(?:\[[^\]]*\])?\s*=\s*(\{[^{}]*\}|-?\d+)\s*[,;}\n]")
TEXT_NAME = re.compile(r"^kText[A-Z0-9]\w*$|^k\w*(?:Text|Texts|TextId|TextIds|Key|Keys|KeyText|KeyTexts)$")
# Names of that form that hold no id: the table's size.
NOT_IDS = {"kTextCount"}
CALL = re.compile(r"\b(\w+)\s*\(")
NUMBER = re.compile(r"^\s*(\d+)\s*$")
CONSTANT = re.compile(r"\bk[A-Z]\w*")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
# LookUpText's and GetText's own definitions take an id but name none.
SKIPPED_FILES = {os.path.join("foundation", "text", "builtin_texts.inc")}


def blank(match):
    """Keeps line breaks so that positions still give the right line."""
    return re.sub(r"[^\n]", " ", match.group(0))


def read_sources(roots, base):
    sources = []
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, base)
                if not name.endswith(SOURCE_SUFFIXES) or relative in SKIPPED_FILES:
                    continue
                with open(path, encoding="latin-1") as handle:
                    text = handle.read()
                text = STRING.sub(blank, COMMENT.sub(blank, text))
                sources.append((relative, text))
    return sources


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def text_parameters(sources):
    """Function name -> positions of its text-id parameters."""
    found = {}
    for _, text in sources:
        for match in DECLARATION.finditer(text):
            parameters = match.group(2).split(",")
            names_texts = "Text" in match.group(1)
            places = {i for i, p in enumerate(parameters)
                      if TEXT_PARAMETER.match(p) or (names_texts and ID_PARAMETER.match(p))}
            if places:
                found.setdefault(match.group(1), set()).update(places)
    return found


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, and the
    position after its ')'."""
    depth = 0
    parts = []
    begin = start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                parts.append((text[begin:i], begin))
                return parts
        elif c == "," and depth == 1:
            parts.append((text[begin:i], begin))
            begin = i + 1
    return parts


def numbers(value):
    """The ids of a definition; negative values mean "no text"."""
    return [int(n) for n in re.findall(r"-?\d+", value) if int(n) >= 0]


def worded_inventory_ids(path):
    ids = []
    with open(path, encoding="utf-8") as handle:
        header = handle.readline().rstrip("\n").split("\t")
        column = header.index("wording")
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if len(fields) > column and fields[column] == "yes":
                ids.append(int(fields[0]))
    return ids


def main():
    output = sys.argv[1]
    worded = worded_inventory_ids(sys.argv[2])
    roots = sys.argv[3:]
    base = os.path.dirname(os.path.abspath(roots[0]))
    sources = read_sources(roots, base)
    takes_text = text_parameters(sources)
    if 0 not in takes_text.get("GetText", ()):
        raise SystemExit("used_text_ids: GetText's declaration was not found")

    definitions = {}  # constant name -> [(ids, file, line)]
    for relative, text in sources:
        for match in DEFINITION.finditer(text):
            definitions.setdefault(match.group(1), []).append(
                (numbers(match.group(2)), relative, line_of(text, match.start())))

    rows = []
    used_names = {name for name in definitions if TEXT_NAME.match(name) and name not in NOT_IDS}
    for relative, text in sources:
        for match in CALL.finditer(text):
            places = takes_text.get(match.group(1))
            if not places:
                continue
            for index, (argument, at) in enumerate(arguments(text, match.end() - 1)):
                if index not in places:
                    continue
                number = NUMBER.match(argument)
                if number:
                    rows.append((int(number.group(1)), relative, line_of(text, at)))
                used_names.update(CONSTANT.findall(argument))
    for name in sorted(used_names):
        for ids, relative, line in definitions.get(name, []):
            rows.extend((i, relative, line) for i in ids)

    rows = sorted(set(rows))
    if not rows:
        raise SystemExit("used_text_ids: no text id found under %s" % ", ".join(roots))
    if not worded:
        raise SystemExit("used_text_ids: no worded text in %s" % sys.argv[2])
    with open(output + ".new", "w", encoding="ascii") as handle:
        handle.write("// Made by tests/foundation/text/used_text_ids.py from the product sources\n")
        handle.write("// and docs/text-inventory.tsv.\n")
        handle.write("const UsedTextId kUsedTextIds[] = {\n")
        for i, relative, line in rows:
            handle.write('    {%d, "%s:%d"},\n' % (i, relative.replace(os.sep, "/"), line))
        handle.write("};\n")
        handle.write("const int kWordedInventoryIds[] = {\n")
        for start in range(0, len(worded), 16):
            handle.write("    " + ", ".join(str(i) for i in worded[start:start + 16]) + ",\n")
        handle.write("};\n")
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
