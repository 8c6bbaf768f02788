"""A strict reading of RTF, for checking what the converter writes: the
file is one balanced group that starts with {\\rtf1, holds only 7-bit
bytes, and every backslash starts a well-formed control word (letters, an
optional number, an optional blank), a known control symbol or a \\'hh
escape. Lenient readers accept much more; this one is what catches an
unescaped brace, backslash or 8-bit byte.

tokens() gives (kind, value) pairs: ("open", None), ("close", None),
("word", (name, number)), ("symbol", char), ("byte", int) for a literal
byte and ("hex", int) for a \'hh escape."""

import re

WORD = re.compile(rb"\\([a-z]+)(-?[0-9]+)? ?")
LONGEST_WORD = 32
LONGEST_NUMBER = 10
SYMBOLS = b"*~-_:|\n\r"
LITERALS = b"\\{}"
HEX = b"0123456789abcdefABCDEF"


class RtfError(Exception):
    pass


def tokens(data):
    if not data.startswith(b"{\\rtf1"):
        raise RtfError("does not start with {\\rtf1")
    depth = 0
    at = 0
    while at < len(data):
        byte = data[at]
        if byte >= 0x80:
            raise RtfError("8-bit byte 0x%02x at %d" % (byte, at))
        if byte == ord("{"):
            depth += 1
            yield "open", None
            at += 1
        elif byte == ord("}"):
            depth -= 1
            if depth < 0:
                raise RtfError("a '}' without its '{' at %d" % at)
            if depth == 0 and at + 1 < len(data) and data[at + 1:].strip():
                raise RtfError("text after the closing '}' at %d" % at)
            yield "close", None
            at += 1
        elif byte == ord("\\"):
            word = WORD.match(data, at)
            if word:
                if len(word.group(1)) > LONGEST_WORD or len((word.group(2) or b"").lstrip(b"-")) > LONGEST_NUMBER:
                    raise RtfError("an overlong control word at %d" % at)
                number = int(word.group(2)) if word.group(2) else None
                yield "word", (word.group(1).decode(), number)
                at = word.end()
                continue
            follower = data[at + 1:at + 2]
            if follower == b"'":
                digits = data[at + 2:at + 4]
                if len(digits) != 2 or any(d not in HEX for d in digits):
                    raise RtfError("a \\' without two hex digits at %d" % at)
                yield "hex", int(digits, 16)
                at += 4
            elif follower and follower in LITERALS:
                yield "byte", follower[0]
                at += 2
            elif follower and follower in SYMBOLS:
                yield "symbol", follower.decode()
                at += 2
            else:
                raise RtfError("an unknown control symbol %r at %d" % (follower, at))
        elif byte in (0x0A, 0x0D):
            at += 1
        elif byte < 0x20:
            raise RtfError("control byte 0x%02x at %d" % (byte, at))
        else:
            yield "byte", byte
            at += 1
    if depth != 0:
        raise RtfError("%d groups left open" % depth)


def read(data):
    """(font table faces by number, destination texts, paragraphs) of a
    file: the faces of {\\fonttbl}, the text of {\\*\\...} destinations, and
    the text of every paragraph that \\pard begins and \\par ends."""
    faces = {}
    destinations = []
    paragraphs = []
    stack = []
    current = None
    font = None
    for kind, value in tokens(data):
        if kind == "open":
            stack.append({"fonts": bool(stack) and stack[-1]["fonts"], "dest": None, "face": None})
            continue
        if kind == "close":
            group = stack.pop()
            if group["face"] is not None:
                raise RtfError("a font table entry without the ';' that ends its face name")
            if group["dest"] is not None:
                destinations.append(bytes(group["dest"]))
            continue
        group = stack[-1]
        if kind == "word":
            name, number = value
            if name == "fonttbl":
                group["fonts"] = True
            elif group["fonts"] and name == "f" and number is not None:
                font = number
                faces[font] = bytearray()
                group["face"] = faces[font]
            elif name == "pard":
                current = bytearray()
            elif name == "par" and current is not None:
                paragraphs.append(bytes(current))
                current = None
            elif name == "tab" and current is not None:
                current.append(0x09)
            continue
        if kind == "symbol":
            if value == "*":
                group["dest"] = bytearray()
            continue
        if group["dest"] is not None:
            group["dest"].append(value)
        elif group["face"] is not None:
            if kind == "byte" and value == ord(";"):
                group["face"] = None
            else:
                group["face"].append(value)
        elif current is not None:
            current.append(value)
    return {n: bytes(f) for n, f in faces.items()}, destinations, paragraphs
