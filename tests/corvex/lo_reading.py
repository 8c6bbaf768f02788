"""LibreOffice's reading of RTF files: soffice converts a batch of files to
flat ODF once, and reading() walks each document in order as events that
the converter's checks compare with a help file's description.

Events: ("char", c, props) for text, props a dict with bold, italic, face and
hidden; ("note", body) for a footnote; ("bookmark", name); ("pageref",
name); ("toc", text) (LibreOffice reads no levels); ("index", key); ("picture", None) for an embedded picture; ("cell", None) at a table
cell's start and ("endtable", None) after the table; ("break", None) where a paragraph or table starts on a new
page; ("par", None) after each paragraph."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def convert(paths, outdir, scratch):
    """Converts the RTF files with one start of soffice; {path: fodt path}.
    None when soffice is missing (the check then fails)."""
    soffice = shutil.which("soffice")
    if not soffice:
        return None
    profile = "file://" + os.path.join(scratch, "lo-profile")
    subprocess.run([soffice, "--headless", "-env:UserInstallation=" + profile, "--convert-to", "fodt",
                    "--outdir", outdir] + list(paths), capture_output=True, timeout=300)
    out = {}
    for path in paths:
        fodt = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + ".fodt")
        out[path] = fodt if os.path.isfile(fodt) else None
    return out


class Styles:
    """Text and paragraph properties of the document's styles, parents
    followed."""

    def __init__(self, root):
        self.faces = {}
        for face in root.iter(q("style", "font-face")):
            family = face.get(q("svg", "font-family"), face.get(q("style", "name")))
            self.faces[face.get(q("style", "name"))] = family.strip("'\"")
        self.styles = {}
        for style in root.iter(q("style", "style")):
            props = {}
            text = style.find(q("style", "text-properties"))
            if text is not None:
                if text.get(q("fo", "font-weight")):
                    props["bold"] = text.get(q("fo", "font-weight")) == "bold"
                if text.get(q("fo", "font-style")):
                    props["italic"] = text.get(q("fo", "font-style")) == "italic"
                if text.get(q("style", "font-name")):
                    name = text.get(q("style", "font-name"))
                    props["face"] = self.faces.get(name, name)
                if text.get(q("text", "display")):
                    props["hidden"] = text.get(q("text", "display")) == "none"
            para = style.find(q("style", "paragraph-properties"))
            if para is None:
                para = style.find(q("style", "table-properties"))
            if para is not None and para.get(q("fo", "break-before")) == "page":
                props["break"] = True
            self.styles[style.get(q("style", "name"))] = (style.get(q("style", "parent-style-name")), props)

    def props(self, name):
        chain = []
        seen = set()
        while name and name in self.styles and name not in seen:
            seen.add(name)
            parent, props = self.styles[name]
            chain.append(props)
            name = parent
        merged = {}
        for props in reversed(chain):
            merged.update(props)
        return merged


def _text_events(element, styles, props, events):
    if element.text:
        for c in element.text:
            events.append(("char", c, props))
    for child in element:
        tag = child.tag
        if tag == q("text", "span"):
            inner = dict(props)
            inner.update({k: v for k, v in styles.props(child.get(q("text", "style-name"))).items() if k != "break"})
            _text_events(child, styles, inner, events)
        elif tag == q("text", "note"):
            body = child.find(q("text", "note-body"))
            inner = []
            for paragraph in body.findall(q("text", "p")) if body is not None else []:
                _text_events(paragraph, styles, props, inner)
            events.append(("note", "".join(e[1] for e in inner if e[0] == "char")))
        elif tag == q("text", "s"):
            for _ in range(int(child.get(q("text", "c"), "1"))):
                events.append(("char", " ", props))
        elif tag == q("text", "tab"):
            events.append(("char", "\t", props))
        elif tag == q("text", "line-break"):
            events.append(("char", "\n", props))
        elif tag == q("text", "bookmark") or tag == q("text", "bookmark-start"):
            events.append(("bookmark", child.get(q("text", "name"))))
        elif tag == q("text", "bookmark-ref"):
            events.append(("pageref", child.get(q("text", "ref-name"))))
            _text_events(child, styles, props, events)
        elif tag == q("draw", "frame"):
            events.append(("picture", None))
        elif tag == q("text", "toc-mark"):
            events.append(("toc", child.get(q("text", "string-value"))))
        elif tag == q("text", "alphabetical-index-mark"):
            events.append(("index", child.get(q("text", "key1")) or child.get(q("text", "string-value"))))
        else:
            _text_events(child, styles, props, events)
        if child.tail:
            for c in child.tail:
                events.append(("char", c, props))


def _block_events(element, styles, events):
    for child in element:
        tag = child.tag
        if tag in (q("text", "p"), q("text", "h")):
            props = styles.props(child.get(q("text", "style-name")))
            if props.get("break"):
                events.append(("break", None))
            _text_events(child, styles, {k: v for k, v in props.items() if k != "break"}, events)
            events.append(("par", None))
        elif tag == q("table", "table"):
            if styles.props(child.get(q("table", "style-name"))).get("break"):
                events.append(("break", None))
            _block_events(child, styles, events)
            events.append(("endtable", None))
        elif tag == q("table", "table-cell"):
            events.append(("cell", None))
            _block_events(child, styles, events)
        else:
            _block_events(child, styles, events)


def reading(fodt):
    """The events of one converted document."""
    root = ET.parse(fodt).getroot()
    styles = Styles(root)
    body = root.find(q("office", "body")).find(q("office", "text"))
    events = []
    _block_events(body, styles, events)
    return events
