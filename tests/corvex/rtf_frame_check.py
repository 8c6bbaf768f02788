"""The RTF frame and the escaping of help-file texts, read strictly
(rtf_strict.py): for every help file of tests/fixtures/corvex that is not
hostile, rtf_frame_tool writes the font and colour tables, the template
reference and a paragraph per help-file text; the file must pass the
strict reading, each font table entry must give its face name back, the
template its path, and each paragraph its text (control bytes shown as
"(0x%02x)", a tab as \\tab). The strict reader itself first refuses a
table of broken files."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvex_fixtures  # noqa: E402
import rtf_strict  # noqa: E402

BROKEN = [
    ("an unescaped brace closes the document early", b"{\\rtf1 a}b}"),
    ("a group left open", b"{\\rtf1 {\\b a}"),
    ("an 8-bit byte", b"{\\rtf1 caf\xe9}"),
    ("a backslash before a blank", b"{\\rtf1 C:\\ dir}"),
    ("a \\' with one hex digit", b"{\\rtf1 \\'e}"),
    ("a \\' with a non-hex digit", b"{\\rtf1 \\'eg}"),
    ("a control word of 33 letters", b"{\\rtf1 \\" + b"a" * 33 + b"}"),
    ("a raw control byte", b"{\\rtf1 a\x07b}"),
    ("not an RTF file", b"{\\rtf2 a}"),
    ("a face name without its ';'", b"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial}}}"),
]
GOOD = [
    ("escapes", b"{\\rtf1\\pard \\{\\}\\\\\\'e9\\tab\\par}", [b"{}\\\xe9\t"]),
    ("a paragraph", b"{\\rtf1\\pard a\r\nb\\par}", [b"ab"]),
]


def check_reader(failures):
    for what, data in BROKEN:
        try:
            rtf_strict.read(data)
            failures.append("the strict reader accepted %s" % what)
        except rtf_strict.RtfError:
            pass
    for what, data, paragraphs in GOOD:
        try:
            got = rtf_strict.read(data)[2]
        except rtf_strict.RtfError as error:
            failures.append("the strict reader refused %s: %s" % (what, error))
            continue
        if got != paragraphs:
            failures.append("the strict reader read %s as %r" % (what, got))


def shown(text):
    """A help-file text as the RTF shows it: control bytes as (0x%02x)."""
    out = bytearray()
    for byte in text:
        if byte < 0x20 and byte != 0x09:
            out += b"(0x%02x)" % byte
        else:
            out.append(byte)
    return bytes(out)


def check_fixture(tool, path, failures):
    name = os.path.basename(path)
    with tempfile.TemporaryDirectory() as scratch:
        rtf = os.path.join(scratch, "frame.rtf")
        result = subprocess.run([tool, path, rtf], capture_output=True, timeout=60)
        if result.returncode != 0:
            failures.append("%s: rtf_frame_tool ended with %d: %s" % (name, result.returncode,
                                                                       result.stderr.decode("latin-1")[-500:]))
            return
        wrote = json.loads(result.stdout)
        with open(rtf, "rb") as f:
            data = f.read()
    try:
        faces, destinations, paragraphs = rtf_strict.read(data)
    except rtf_strict.RtfError as error:
        failures.append("%s: the RTF is malformed: %s" % (name, error))
        return
    want_faces = {n: bytes.fromhex(h) for n, h in enumerate(wrote["faces"])}
    if faces != want_faces:
        failures.append("%s: the font table gives %r, the file's faces are %r" % (name, faces, want_faces))
    if bytes.fromhex(wrote["template"]) not in destinations:
        failures.append("%s: the template destination gives %r" % (name, destinations))
    want = [shown(bytes.fromhex(h)) for h in wrote["paragraphs"]]
    # The font sample paragraphs come first.
    got = paragraphs[len(want_faces):]
    if got != want:
        failures.append("%s: the paragraphs read back %r, written %r" % (name, got, want))


def main():
    tool = corvex_fixtures.built_tool("RTF_FRAME_TOOL")
    if not tool:
        return 1
    failures = []
    check_reader(failures)
    cases = [path for want, path in corvex_fixtures.fixtures() if "hostile" not in want]
    if not cases:
        failures.append("no fixtures in " + corvex_fixtures.FIXTURES)
    for path in cases:
        check_fixture(tool, path, failures)
    return corvex_fixtures.finish(failures, "the RTF frames of %d help files read back strictly" % len(cases))


if __name__ == "__main__":
    sys.exit(main())
