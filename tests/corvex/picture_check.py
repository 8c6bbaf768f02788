"""The pictures of hlpgen.py's help files, extracted by picture_tool and
judged by tools nobody here wrote: every BMP opens in ImageMagick with the
description's size and every pixel in the description's colour, every WMF
is read by wmf2svg with the bounding box of the description at 254 units
per inch, and a picture file whose hotspots must survive is copied as .SHG
byte for byte, its jump targets learned as context names. For printing
each picture is embedded in the RTF as a metafile; wmf2svg reads each one
back, and the bitmap it carries has the size and colour of the
description (so the palette is the one the bitmap holds). A whole printing
conversion leaves nothing in the temporary directory. Hostile picture
data, as a topic's own picture, ends with a warning or one fatal error and
never writes outside the output directory."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "hlpgen"))
import corvex_fixtures  # noqa: E402
import hlpgen  # noqa: E402
import lo_reading  # noqa: E402


RECOMPILE = 0x0038
NO_SHG = 0x0001
PRINT = 0x1607
EXIT_CONVERTED = 2
EXIT_FATAL = 1
UNITS_PER_INCH = 254
PIXELS_PER_METRE_PER_DPI = 40
DAMAGED_PART = 206  # the fatal error that names the damaged part of the help file
MESSAGE_MAGIC = 32
MESSAGE_TYPE = 33
PICT = re.compile(rb"\{\\pict\\wmetafile8\\picw(\d+)\\pich(\d+)\n([0-9a-f\n]*)\}")
PIXEL = re.compile(r"^(\d+),(\d+): .*?#([0-9A-F]{6})", re.M)
REFERENCE = re.compile(rb"\\\{bm([clr])(wd)? ([^\\]*)\\\}")
CM_PER_HUNDREDTH_MM = 0.001
DRAW = "{urn:oasis:names:tc:opendocument:xmlns:drawing:1.0}"


def tool_run(tool, mode, options, path, out):
    result = subprocess.run([tool, mode, "%x" % options, path, out], capture_output=True, timeout=60)
    lines = [json.loads(line) for line in result.stdout.decode("ascii").splitlines() if line.strip()]
    return result.returncode, lines


def pixels(path):
    """{(x, y): 'RRGGBB'} of a picture as ImageMagick reads it."""
    text = subprocess.run(["convert", path, "txt:-"], capture_output=True, check=True).stdout.decode("ascii")
    return {(int(x), int(y)): rgb for x, y, rgb in PIXEL.findall(text)}


def colour_hex(colour):
    return "%02X%02X%02X" % tuple(colour)


def judge_bitmap(path, picture, label, failures):
    """Size and every pixel of a bitmap picture ImageMagick opens."""
    got = pixels(path)
    size = (max(x for x, _ in got) + 1, max(y for _, y in got) + 1) if got else (0, 0)
    if size != (picture["width"], picture["height"]):
        failures.append("%s: %s is %dx%d, described %dx%d" % (label, os.path.basename(path), size[0], size[1],
                                                             picture["width"], picture["height"]))
        return
    wrong = sorted({rgb for rgb in got.values() if rgb != colour_hex(picture["colour"])})
    if wrong:
        failures.append("%s: %s shows %r besides %s" % (label, os.path.basename(path), wrong,
                                                        colour_hex(picture["colour"])))


def wmf_size(path, scratch):
    """(width, height) of the SVG wmf2svg makes of a metafile, or None."""
    svg = os.path.join(scratch, os.path.basename(path) + ".svg")
    result = subprocess.run(["wmf2svg", "-o", svg, path], capture_output=True)
    if result.returncode != 0 or not os.path.isfile(svg):
        return None
    with open(svg) as f:
        match = re.search(r'<svg width="(\d+)" height="(\d+)"', f.read())
    return (int(match.group(1)), int(match.group(2))) if match else None


def bits_offset(path):
    with open(path, "rb") as f:
        header = f.read(54)
    return int.from_bytes(header[10:14], "little")


def judge_extracted(name, number, pictures, written, out, no_shg, failures, scratch):
    label = "%s bm%d" % (name, number)
    hotspots = any(p.get("hotspots") for p in pictures)
    if hotspots and not no_shg:
        want = "bm%d.SHG" % number
        if written != want:
            failures.append("%s: written as %r, not %r" % (label, written, want))
            return
        with open(os.path.join(out, want), "rb") as f:
            if f.read() != hlpgen.picture_file(pictures):
                failures.append("%s: the SHG copy differs from the picture file" % label)
        return
    last = len(pictures) - 1
    extension = "WMF" if pictures[last].get("kind") == "metafile" else "BMP"
    if written != "bm%d%d.%s" % (number, last, extension):
        failures.append("%s: written as %r" % (label, written))
    for index, picture in enumerate(pictures):
        if picture.get("kind") == "metafile":
            path = os.path.join(out, "bm%d%d.WMF" % (number, index))
            box = (picture["width"] // 10, picture["height"] // 10)
            if wmf_size(path, scratch) != box:
                failures.append("%s: wmf2svg reads %s as %r, not the box %r at %d units per inch" %
                                (label, os.path.basename(path), wmf_size(path, scratch), box, UNITS_PER_INCH))
            continue
        path = os.path.join(out, "bm%d%d.BMP" % (number, index))
        judge_bitmap(path, picture, label, failures)
        entries = hlpgen.palette_entries(picture["bits"], picture.get("colours_used", 0))
        if bits_offset(path) != 54 + 4 * entries:
            failures.append("%s: the bits begin at %d, not after %d palette entries" %
                            (label, bits_offset(path), entries))


def check_recompile(tool, want, hlp, no_shg, failures):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        os.makedirs(out)
        code, lines = tool_run(tool, "help", RECOMPILE | (NO_SHG if no_shg else 0), hlp, out)
        if code != EXIT_CONVERTED or any("fatal" in line or "warning" in line for line in lines):
            failures.append("%s: exit code %d, %r" % (want["name"], code, lines))
            return
        names = {line["internal"]: line["name"] for line in lines if "internal" in line}
        for number, pictures in enumerate(want["pictures"]):
            judge_extracted(want["name"], number, pictures, names.get("|bm%d" % number), out, no_shg, failures,
                            scratch)
        known = {line["known"] for line in lines if "known" in line}
        for pictures in want["pictures"]:
            for spot in (s for p in pictures for s in p.get("hotspots", []) if "context" in s):
                if spot["context"] not in known:
                    failures.append("%s: the hotspot's context %s is not a known name (%r)" %
                                    (want["name"], spot["context"], sorted(known)))


def embedded(path):
    with open(path, "rb") as f:
        return [(int(w), int(h), bytes.fromhex(data.decode("ascii").replace("\n", "")))
                for w, h, data in PICT.findall(f.read())]


def judge_embedded(label, picture, width, height, metafile, scratch, failures):
    """A picture embedded for printing: its size in 0.01 mm, and what
    wmf2svg reads of the metafile (the bitmap inside it as a PNG)."""
    path = os.path.join(scratch, "embedded.wmf")
    with open(path, "wb") as f:
        f.write(metafile)
    for old in glob.glob(os.path.join(scratch, "embedded*.png")):
        os.remove(old)
    if picture.get("kind") == "metafile":
        want = (picture["width"] // 10 * 10, picture["height"] // 10 * 10)
        if (width, height) != want or wmf_size(path, scratch) is None:
            failures.append("%s: embedded as %dx%d (wmf2svg: %r), described %r" %
                            (label, width, height, wmf_size(path, scratch), want))
        return
    per_metre = picture.get("dpi", 96) * PIXELS_PER_METRE_PER_DPI
    want = (picture["width"] * 100000 // per_metre, picture["height"] * 100000 // per_metre)
    if (width, height) != want:
        failures.append("%s: embedded as %dx%d, described %r" % (label, width, height, want))
    if wmf_size(path, scratch) is None:
        failures.append("%s: wmf2svg cannot read the embedded metafile" % label)
        return
    images = glob.glob(os.path.join(scratch, "embedded*.png"))
    if len(images) != 1:
        failures.append("%s: wmf2svg found %d bitmaps in the metafile" % (label, len(images)))
        return
    judge_bitmap(images[0], picture, label + " (embedded)", failures)


def check_print(tool, converter, want, hlp, failures):
    name = want["name"]
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        os.makedirs(out)
        code, lines = tool_run(tool, "help", PRINT, hlp, out)
        if code != EXIT_CONVERTED:
            failures.append("%s (printing): exit code %d, %r" % (name, code, lines))
            return
        pictures = embedded(os.path.join(out, "pictures.rtf"))
        if len(pictures) != len(want["pictures"]):
            failures.append("%s: %d pictures embedded, %d described" % (name, len(pictures), len(want["pictures"])))
            return
        for number, (described, (width, height, metafile)) in enumerate(zip(want["pictures"], pictures)):
            judge_embedded("%s bm%d" % (name, number), described[-1], width, height, metafile, scratch, failures)
    # A whole printing conversion keeps its pictures in a directory of its
    # own under TMP and removes them with it.
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        temporary = os.path.join(scratch, "tmp")
        os.makedirs(out)
        os.makedirs(temporary)
        env = dict(os.environ, TMP=temporary, TEMP=temporary, TMPDIR=temporary)
        result = subprocess.run([converter, "%x" % PRINT, hlp, out], capture_output=True, timeout=60, env=env)
        left = sorted(os.listdir(temporary)) + sorted(n for n in os.listdir(out) if not n.endswith(".RTF"))
        if result.returncode != EXIT_CONVERTED or left:
            failures.append("%s: printing gave %d and left %r" % (name, result.returncode, left))


def referenced(desc):
    """The pictures the topics show, in document order: (internal number or
    None for a topic's own picture, the picture list)."""
    found = []

    def walk(parts):
        for part in parts:
            if isinstance(part, str):
                continue
            if part[0] == "picture":
                found.append((part[1], desc["pictures"][part[1]]))
            elif part[0] == "embedded":
                found.append((None, part[1]))

    for topic in desc["topics"]:
        for paragraph in topic.get("nonscroll", []) + topic.get("paragraphs", []):
            if isinstance(paragraph, dict) and "columns" in paragraph:
                for cell in paragraph["cells"]:
                    walk(cell)
            else:
                walk(paragraph["runs"] if isinstance(paragraph, dict) else paragraph)
    return found


def expected_name(number, pictures, embedded_number):
    """The file a picture reference names after re-compilation output."""
    if number is None:
        return "bmw%d%d.BMP" % (embedded_number, len(pictures) - 1)
    if any(p.get("hotspots") for p in pictures):
        return "bm%d.SHG" % number
    last = len(pictures) - 1
    return "bm%d%d.%s" % (number, last, "WMF" if pictures[last].get("kind") == "metafile" else "BMP")


def check_converted_recompile(converter, desc, hlp, failures):
    """Every picture reference of the RTF names a file the conversion wrote;
    a topic's own pictures are numbered after the help file's."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        os.makedirs(out)
        result = subprocess.run([converter, "%x" % RECOMPILE, hlp, out], capture_output=True, timeout=60)
        with open(os.path.join(out, desc["name"] + ".RTF"), "rb") as f:
            got = [m.group(3).replace(b"\n", b"").decode("latin-1") for m in REFERENCE.finditer(f.read())]
        want = []
        embedded_number = len(desc["pictures"])
        for number, pictures in referenced(desc):
            want.append(expected_name(number, pictures, embedded_number))
            embedded_number += number is None
        if result.returncode != EXIT_CONVERTED or got != want:
            failures.append("%s: the RTF references %r, expected %r" % (desc["name"], got, want))
            return
        for name, (number, pictures) in zip(got, referenced(desc)):
            if not os.path.isfile(os.path.join(out, name)):
                failures.append("%s: %s is referenced but not written" % (desc["name"], name))
            elif number is None:
                judge_bitmap(os.path.join(out, name), pictures[-1], desc["name"] + " topic picture", failures)


def frames(fodt):
    """(width, height) in cm of every image LibreOffice read."""
    sizes = []
    for frame in ET.parse(fodt).getroot().iter(DRAW + "frame"):
        if frame.find(DRAW + "image") is None:
            continue
        width, height = (frame.get(lo_reading.q("svg", key), "") for key in ("width", "height"))
        if width.endswith("cm") and height.endswith("cm"):
            sizes.append((float(width[:-2]), float(height[:-2])))
        elif width.endswith("in") and height.endswith("in"):
            sizes.append((float(width[:-2]) * 2.54, float(height[:-2]) * 2.54))
    return sizes


def check_converted_print(converter, cases, failures):
    """Printing output embeds every picture the topics show: wmf2svg reads
    each metafile with the described bitmap or size, and LibreOffice reads
    each as an image of the embedded size."""
    with tempfile.TemporaryDirectory() as scratch:
        documents = []
        for desc, hlp in cases:
            out = os.path.join(scratch, desc["name"])
            os.makedirs(out)
            result = subprocess.run([converter, "%x" % PRINT, hlp, out], capture_output=True, timeout=60)
            path = os.path.join(out, desc["name"] + ".RTF")
            with open(path, "rb") as f:
                groups = embedded(path)
            shown = referenced(desc)
            if result.returncode != EXIT_CONVERTED or len(groups) != len(shown):
                failures.append("%s (printing): exit code %d, %d pictures embedded, %d shown" %
                                (desc["name"], result.returncode, len(groups), len(shown)))
                continue
            for n, ((width, height, metafile), (number, pictures)) in enumerate(zip(groups, shown)):
                judge_embedded("%s printed picture %d" % (desc["name"], n), pictures[-1], width, height, metafile,
                               scratch, failures)
            documents.append((desc["name"], path, [(w, h) for w, h, _ in groups]))
        read = lo_reading.convert([path for _, path, _ in documents], os.path.join(scratch, "lo"), scratch)
        if read is None:
            failures.append("soffice is missing (Debian package libreoffice-writer-nogui)")
            return
        for name, path, sizes in documents:
            got = frames(read[path]) if read[path] else None
            want = [(w * CM_PER_HUNDREDTH_MM, h * CM_PER_HUNDREDTH_MM) for w, h in sizes]
            if got is None or len(got) != len(want) or any(abs(a - b) > 0.02 for g, w in zip(got, want)
                                                            for a, b in zip(g, w)):
                failures.append("%s: LibreOffice reads the images %r, embedded %r (cm)" % (name, got, want))


def bitmap(**extra):
    picture = {"bits": 8, "width": 6, "height": 4, "colour": (10, 20, 30), "colours_used": 2}
    picture.update(extra)
    return picture


def patched(data, at, value):
    return data[:at] + value + data[at + len(value):]


def raw_bitmap(bits, width, height, used, packed, packing=0, data_at=None, palette=b"", hotspot=(0, 0)):
    """A bitmap picture written field by field, for values hlpgen would not write."""
    fields = (hlpgen.u8(hlpgen.PICTURE_DIB) + hlpgen.u8(packing) + hlpgen.compressed_long(96) +
              hlpgen.compressed_long(96) + hlpgen.compressed_ushort(1) + hlpgen.compressed_ushort(bits) +
              hlpgen.compressed_long(width) + hlpgen.compressed_long(height) + hlpgen.compressed_long(used) +
              hlpgen.compressed_long(0) + hlpgen.compressed_long(len(packed)) + hlpgen.compressed_long(hotspot[0]))
    at = len(fields) + 8 + len(palette) if data_at is None else data_at
    body = fields + hlpgen.u32(at) + hlpgen.u32(hotspot[1]) + palette + packed
    return b"lp" + hlpgen.u16(1) + hlpgen.u32(8) + body


def raw_metafile(unpacked, packed, packing=0):
    fields = (hlpgen.u8(hlpgen.PICTURE_METAFILE) + hlpgen.u8(packing) + hlpgen.compressed_ushort(8) +
              hlpgen.u16(100) + hlpgen.u16(100) + hlpgen.compressed_long(unpacked) +
              hlpgen.compressed_long(len(packed)) + hlpgen.compressed_long(0))
    return b"lp" + hlpgen.u16(1) + hlpgen.u32(8) + fields + hlpgen.u32(len(fields) + 8) + hlpgen.u32(0) + packed


def hostile_cases():
    """(label, picture file bytes, options, expected outcome): "fatal",
    ("warning", id, written extension) or ("written", extension)."""
    good = hlpgen.picture_file([bitmap()])
    two_colours = b"\xff\xff\xff\0\x1e\x14\x0a\0"
    many_spots = [{"name": "s", "context": "IDH_X", "rect": (0, 0, 1, 1)}]
    spots_file = hlpgen.picture_file([bitmap(hotspots=many_spots)])
    # The hotspot count (after the 1-byte header's first byte) raised to 0xFFFF.
    spots_at = spots_file.index(hlpgen.hotspot_data(many_spots))
    return [
        ("bad magic", b"xy" + good[2:], NO_SHG, ("warning", MESSAGE_MAGIC, "SHG")),
        ("too short for a header", b"lp", NO_SHG, ("warning", MESSAGE_MAGIC, "SHG")),
        ("unknown picture type", patched(good, 8, b"\x07"), NO_SHG, ("warning", MESSAGE_TYPE, "SHG")),
        ("metafile packed LZ77 then run-length", patched(raw_metafile(4, b"\0\0\0\0"), 9, b"\x03"), NO_SHG,
         ("warning", MESSAGE_TYPE, "SHG")),
        ("picture count past the offsets", patched(good, 2, hlpgen.u16(40)), NO_SHG, "fatal"),
        ("picture offset past the file", patched(good, 4, hlpgen.u32(len(good) + 5)), NO_SHG, "fatal"),
        ("width 0", raw_bitmap(8, 0, 4, 2, b"", palette=two_colours), NO_SHG, "fatal"),
        ("width x height of 4 GB", raw_bitmap(24, 0x7FFF, 0x7FFF, 0, b""), NO_SHG, "fatal"),
        ("side past 16 bits", raw_bitmap(1, 0x10000, 1, 2, b"", palette=two_colours), NO_SHG, "fatal"),
        ("odd bit depth", raw_bitmap(7, 4, 4, 2, b"", palette=two_colours), NO_SHG, "fatal"),
        ("300 colours of 8 bits", raw_bitmap(8, 4, 4, 300, b"\0" * 16, palette=b"\0" * 1200), NO_SHG, "fatal"),
        ("palette past the file", raw_bitmap(8, 4, 4, 200, b"", palette=b""), NO_SHG, "fatal"),
        ("packed data past the file", raw_bitmap(8, 4, 4, 2, b"\0" * 16, palette=two_colours, data_at=4000),
         NO_SHG, "fatal"),
        ("run-length output past the bitmap", raw_bitmap(8, 4, 4, 2, b"\x7f\x01" * 4, 1, palette=two_colours),
         NO_SHG, "fatal"),
        ("run-length copy past the input", raw_bitmap(8, 4, 4, 2, b"\x8f\x01\x01", 1, palette=two_colours),
         NO_SHG, "fatal"),
        ("LZ77 output past the bitmap", raw_bitmap(8, 4, 4, 2, b"\xff" + b"\xf0\x00" * 8, 2, palette=two_colours),
         NO_SHG, "fatal"),
        ("LZ77 then run-length past the bitmap",
         raw_bitmap(8, 4, 4, 2, b"\x00\x7f\x00\x7f\x00\x7f\x00\x7f\x00", 3, palette=two_colours), NO_SHG, "fatal"),
        ("metafile of 1 GB", raw_metafile(0x40000000, b"\0\0"), NO_SHG, "fatal"),
        ("LZ77 metafile past its size", raw_metafile(4, b"\xff" + b"\xf0\x00" * 8, 2), NO_SHG, "fatal"),
        ("short run-length bits", raw_bitmap(8, 4, 4, 2, b"\x04\x01", 1, palette=two_colours), NO_SHG,
         ("written", "BMP")),
        ("hotspot count past the data", patched(spots_file, spots_at + 1, hlpgen.u16(0xFFFF)), NO_SHG,
         ("written", "BMP")),
        ("hotspot count past the data, kept", patched(spots_file, spots_at + 1, hlpgen.u16(0xFFFF)), 0,
         ("written", "SHG")),
    ]


def check_hostile_data(tool, failures):
    for label, data, options, expect in hostile_cases():
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "picture.bin")
            with open(source, "wb") as f:
                f.write(data)
            out = os.path.join(scratch, "out", "deeper")
            os.makedirs(out)
            try:
                code, lines = tool_run(tool, "data", options, source, out)
            except subprocess.TimeoutExpired:
                failures.append("%s: no end within the time-out" % label)
                continue
            fatal = [line["fatal"] for line in lines if "fatal" in line]
            warnings = [line["warning"] for line in lines if "warning" in line]
            written = [line["name"] for line in lines if "name" in line]
            if expect == "fatal":
                ok = code == EXIT_FATAL and fatal == [DAMAGED_PART] and \
                    [line.get("detail") for line in lines if "fatal" in line] == ["|TOPIC"]
            elif expect[0] == "warning":
                ok = code == EXIT_CONVERTED and warnings == [expect[1]] and written == ["bmw0." + expect[2]]
            else:
                name = "bmw0." if expect[1] == "SHG" else "bmw00."
                ok = code == EXIT_CONVERTED and not fatal and written == [name + expect[1]]
            if not ok:
                failures.append("%s: exit code %d, %r, expected %r" % (label, code, lines, expect))
            outside = [os.path.relpath(os.path.join(folder, n), scratch)
                       for folder, _, files in os.walk(scratch) for n in files
                       if not os.path.join(folder, n).startswith(out + os.sep) and n != "picture.bin"]
            if outside:
                failures.append("%s: files outside the output directory: %r" % (label, outside))


def check_hostile_names(tool, want, hlp, failures):
    """Picture files named bm..\\x, bmC:\\x, bm2\\..\\..\\y and bmCON stay
    inside the output directory in both modes."""
    for options in (RECOMPILE, PRINT):
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "out", "deeper")
            os.makedirs(out)
            code, lines = tool_run(tool, "help", options, hlp, out)
            written = sorted(line["name"] for line in lines if "internal" in line)
            outside = [os.path.relpath(os.path.join(folder, n), scratch)
                       for folder, _, files in os.walk(scratch) for n in files
                       if not os.path.join(folder, n).startswith(out + os.sep)]
            want_names = ["bm___x.SHG", "bm2_______y0.BMP", "bmC__x.SHG", "bmCON0.WMF"]
            if code != EXIT_CONVERTED or outside or written != sorted(want_names) or \
                    sorted(n for n in os.listdir(out) if n != "pictures.rtf") != sorted(want_names):
                failures.append("%s (%x): exit code %d, wrote %r, outside %r, directory %r" %
                                (want["name"], options, code, written, outside, sorted(os.listdir(out))))


def main():
    tool = corvex_fixtures.built_tool("PICTURE_TOOL")
    converter = corvex_fixtures.built_tool("HELP_CONVERT")
    if not tool or not converter:
        return 1
    failures = ["%s is missing (Debian package %s)" % (name, package)
                for name, package in (("convert", "imagemagick"), ("wmf2svg", "libwmf-bin")) if not shutil.which(name)]
    if failures:
        return corvex_fixtures.finish(failures, "")
    cases = [(want, hlp) for want, hlp in corvex_fixtures.fixtures() if want.get("pictures")]
    if len(cases) < 3:
        failures.append("the fixtures with pictures are missing")
    for want, hlp in cases:
        for no_shg in (False, True):
            check_recompile(tool, want, hlp, no_shg, failures)
        check_print(tool, converter, want, hlp, failures)
    descriptions = {desc["name"]: desc for desc in hlpgen.FIXTURES}
    shown = [(descriptions[want["name"]], hlp) for want, hlp in cases if want["name"] in descriptions]
    for desc, hlp in shown:
        check_converted_recompile(converter, desc, hlp, failures)
    check_converted_print(converter, shown, failures)
    for want, hlp in corvex_fixtures.fixtures():
        if want.get("hostile") == "names":
            check_hostile_names(tool, want, hlp, failures)
    check_hostile_data(tool, failures)
    return corvex_fixtures.finish(failures, "pictures of %d help files extracted and embedded, %d hostile pictures"
                                  % (len(cases), len(hostile_cases())))


if __name__ == "__main__":
    sys.exit(main())
