"""velfs span against the host's tools: a ZIP of many small files and a
1 MB member spanned onto numbered 1.44 MB images with labels gives images
that pass fsck.fat and carry the labels ZIPDISK001, ...; the parts, copied
out with mcopy and renamed as Info-ZIP names split parts, are joined by zip
into an archive that unzip tests and extracts to the source, and 7z reads
the renamed set; no header lies across two images, the 1 MB member's data
do, and every central header names the disk and offset of its local
header. A disk that holds a file already ends its part early (a header cut
there goes whole onto the next disk) without a message; a read-only image
gives its message and the prompt; the images written before keep their
parts. Without a limit parts fill their disks; a part on a fixed drive is
labelled only after a question; a tree zip wrote to a pipe (members
with data descriptors) spans over 720 KB images that Info-ZIP accepts. A
source with a byte behind the end record, the 64-bit extension or a
self-extractor in front is refused with its message."""

import os
import random
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs_span", tools=("mcopy", "mlabel", "fsck.fat", "chattr"))
FLOPPY_144 = 1457664
NOT_CREATED = "The target file on this disk cannot be created."
NOT_PLAIN = "The source is not a complete, well-formed ZIP archive, or it could not be read."


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def span(source, first_image, answers, flags=("-n", "-l"), code=0, target=None):
    """velfs span of source onto first_image:\\PART.ZIP (or target) with the
    answer lines."""
    answer_file = check.path("answers-%s.txt" % os.path.basename(first_image))
    write(answer_file, ("\n".join(answers) + "\n").encode("cp1252"))
    target = target or check.win(first_image) + ":\\PART.ZIP"
    result = check.velfs(["--answers", check.win(answer_file), "span"] + list(flags) + [check.win(source), target],
                         code=None)
    if result.returncode != code:
        vz.fail("span of %s: exit %d, expected %d\n%s" % (source, result.returncode, code, result.text))
    return result.text


def images_of(first_image, count):
    folder, name = os.path.split(first_image)
    stem = name[:-len("1.vel")]
    return [os.path.join(folder, "%s%d.vel" % (stem, i + 1)) for i in range(count)]


def parts_of(images):
    """Each image passes fsck.fat; its PART.ZIP copied out with mcopy."""
    parts = []
    for image in images:
        check.host(["fsck.fat", "-n", image])
        out = image + ".part"
        check.host(["mcopy", "-n", "-o", "-i", image, "::PART.ZIP", out])
        parts.append(read(out))
    return parts


def info_zip_accepts(label, images, tree):
    """The parts of the images, named as Info-ZIP names split parts, are
    joined by zip into an archive that unzip tests and extracts to tree; 7z
    reads the set."""
    folder = check.path(label)
    os.makedirs(folder)
    names = ["x.z%02d" % number for number in range(1, len(images))] + ["x.zip"]
    for image, name in zip(images, names):
        shutil.copyfile(image + ".part", os.path.join(folder, name))
    check.host(["zip", "-q", "-s", "0", "x.zip", "--out", "j.zip"], cwd=folder)
    check.host(["unzip", "-tq", "j.zip"], cwd=folder)
    check.host(["unzip", "-q", "j.zip", "-d", "out"], cwd=folder)
    check.host(["diff", "-r", tree, os.path.join(folder, "out")])
    check.host(["7z", "t", "x.zip"], cwd=folder)


def flags_of(source):
    """The flags of the central headers, in order."""
    end = source.rindex(b"PK\x05\x06")
    count, _size, at = struct.unpack_from("<HII", source, end + 10)
    flags = []
    for _ in range(count):
        flags.append(struct.unpack_from("<H", source, at + 8)[0])
        at += 46 + sum(struct.unpack_from("<HHH", source, at + 28))
    return flags


def check_layout(label, parts, source):
    """The parts are the spanning signature and the source's bytes, headers
    whole on one disk, central headers naming their local headers."""
    joined = b"".join(parts)
    if not joined.startswith(b"PK\x07\x08") or len(joined) != len(source) + 4:
        vz.fail("%s: the parts are not the signature and the source" % label)
    starts = [sum(len(p) for p in parts[:i]) for i in range(len(parts))]

    def disk_of(position):
        return max(i for i, start in enumerate(starts) if start <= position)

    end = source.rindex(b"PK\x05\x06")
    count, _size, central = struct.unpack_from("<HII", source, end + 10)
    at = central
    spanning_members = 0
    for _ in range(count):
        name_length, extra, comment, disk, _attr, _ext, local = struct.unpack_from("<HHHHHII", source, at + 28)
        length = 46 + name_length + extra + comment
        if disk_of(at + 4) != disk_of(at + 4 + length - 1):
            vz.fail("%s: a central header lies across two images" % label)
        d = disk_of(at + 4)
        written_disk, = struct.unpack_from("<H", parts[d], at + 4 - starts[d] + 34)
        written_offset, = struct.unpack_from("<I", parts[d], at + 4 - starts[d] + 42)
        if starts[written_disk] + written_offset != local + 4 or \
                parts[written_disk][written_offset:written_offset + 4] != b"PK\x03\x04":
            vz.fail("%s: a central header does not name its local header" % label)
        packed, = struct.unpack_from("<I", source, local + 18)
        local_name, local_extra = struct.unpack_from("<HH", source, local + 26)
        header_end = local + 4 + 30 + local_name + local_extra
        if disk_of(local + 4) != disk_of(header_end - 1):
            vz.fail("%s: a local header lies across two images" % label)
        if packed and disk_of(header_end) != disk_of(header_end + packed - 1):
            spanning_members += 1
        at += length
    last = len(parts) - 1
    disk, central_disk, on_disk = struct.unpack_from("<HHH", parts[last], end + 4 - starts[last] + 4)
    central_offset, = struct.unpack_from("<I", parts[last], end + 4 - starts[last] + 16)
    if disk != last or starts[central_disk] + central_offset != central + 4:
        vz.fail("%s: the end record does not name the last disk and the central directory" % label)
    return spanning_members


# The source: many small files, then a 1 MB member that crosses the first
# disk's end (random bytes, so that deflating them does not shrink them).
rng = random.Random(38)
tree = check.path("tree")
os.makedirs(os.path.join(tree, "small"))
for i in range(60):
    write(os.path.join(tree, "small", "file%02d.bin" % i), bytes(rng.getrandbits(8) for _ in range(rng.randint(9000, 13000))))
write(os.path.join(tree, "zbig.bin"), os.urandom(1 << 20))
source = check.path("x-source.zip")
check.host(["zip", "-q", "-r", "-X", source, "small", "zbig.bin"], cwd=tree)
source_bytes = read(source)
if len(source_bytes) <= FLOPPY_144 or len(source_bytes) > 2 * FLOPPY_144 - 8192:
    vz.fail("the source should need two 1.44 MB disks (%d bytes)" % len(source_bytes))

# Numbered images with labels; the disk prompt answered with the path shown.
plain = check.path("plain")
os.makedirs(plain)
first = os.path.join(plain, "d1.vel")
span(source, first, ["ok"])
images = images_of(first, 2)
parts = parts_of(images)
if any(len(p) > FLOPPY_144 for p in parts):
    vz.fail("a part passes 1.44 MB")
if check_layout("numbered images", parts, source_bytes) < 1:
    vz.fail("no member's data lie across two images")
for number, image in enumerate(images, 1):
    label = check.host(["mlabel", "-s", "-i", image, "::"]).stdout.decode("latin-1")
    if ("ZIPDISK%03d" % number) not in label:
        vz.fail("%s: label %r" % (image, label))

# Info-ZIP joins the renamed set, unzip tests and extracts it; 7z reads it.
info_zip_accepts("joined", images, tree)

# A disk that holds a file already: its free room ends inside a local
# header, which is cut off there and written whole onto the next disk.
end = source_bytes.rindex(b"PK\x05\x06")
count, _size, central = struct.unpack_from("<HII", source_bytes, end + 10)
locals_ = []
at = central
for _ in range(count):
    name_length, extra, comment = struct.unpack_from("<HHH", source_bytes, at + 28)
    locals_.append(struct.unpack_from("<I", source_bytes, at + 42)[0])
    at += 46 + name_length + extra + comment
cut = None
for local in sorted(locals_):
    local_name, local_extra = struct.unpack_from("<HH", source_bytes, local + 26)
    boundary = (local + 4 + 512) // 512 * 512
    if 100000 < local and boundary < local + 4 + 30 + local_name + local_extra:
        cut = (local, boundary)
        break
if cut is None:
    vz.fail("no local header of the source crosses a sector boundary")
early = check.path("early")
os.makedirs(early)
early_first = os.path.join(early, "e1.vel")
check.velfs(["mkimg", check.win(early_first), "1.44M"])
filler = check.path("filler.bin")
write(filler, bytes(FLOPPY_144 - cut[1]))
check.host(["mcopy", "-i", early_first, filler, "::FILLER.BIN"])
text = span(source, early_first, ["ok", "ok"])
if "velfs: message:" in text or "velfs: retry:" in text:
    vz.fail("a disk that filled up was reported to the user:\n" + text)
early_images = images_of(early_first, 3)
early_parts = parts_of(early_images)
if len(early_parts[0]) != cut[0] + 4 or not early_parts[1].startswith(b"PK\x03\x04"):
    vz.fail("the header that did not fit was not moved whole onto the next disk (part of %d bytes, header at %d)"
            % (len(early_parts[0]), cut[0] + 4))
check_layout("a disk that fills early", early_parts, source_bytes)

# A read-only image: its message, then the prompt, answered with another
# image. Root writes files without write permission, so for root the image
# is made immutable as well.
locked = check.path("locked")
os.makedirs(locked)
locked_first = os.path.join(locked, "r1.vel")
locked_second = os.path.join(locked, "r2.vel")
check.velfs(["mkimg", check.win(locked_second), "1.44M"])
os.chmod(locked_second, 0o444)
if os.geteuid() == 0:
    check.host(["chattr", "+i", locked_second])
try:
    other = os.path.join(locked, "r3.vel")
    # The layer's own retry questions and its message about the refused
    # file come before the span's message.
    text = span(source, locked_first, ["ok", "cancel", "cancel", "ok", "ok", "ok " + check.win(other) + ":\\PART.ZIP"],
                flags=("-n",))
finally:
    if os.geteuid() == 0:
        check.host(["chattr", "-i", locked_second])
if NOT_CREATED not in text or text.count("velfs: disk:") != 2:
    vz.fail("the read-only image did not give its message and the prompt:\n" + text)
locked_parts = parts_of([locked_first, other])
check_layout("after a read-only image", locked_parts, source_bytes)

# Without a limit each part fills its disk until the disk is full.
full = check.path("full")
os.makedirs(full)
full_images = images_of(os.path.join(full, "f1.vel"), 3)
for image in full_images:
    check.velfs(["mkimg", check.win(image), "720K"])
text = span(source, full_images[0], ["ok", "ok"], flags=("-n", "-s", "5"))
if "velfs: message:" in text or "velfs: retry:" in text:
    vz.fail("a disk that filled up was reported to the user:\n" + text)
full_parts = parts_of(full_images)
if any(not 730112 - 8192 < len(p) <= 730112 for p in full_parts[:2]):
    vz.fail("parts without a limit do not fill their 720 KB disks: %r" % [len(p) for p in full_parts])
check_layout("without a limit", full_parts, source_bytes)

# A part on a fixed drive is labelled only after a question, here answered No.
direct = check.path("direct")
os.makedirs(direct)
small = check.path("small.zip")
check.host(["zip", "-q", "-r", "-X", small, "small/file00.bin"], cwd=tree)
text = span(small, os.path.join(direct, "x"), ["no"], flags=("-l", "-s", "5"),
            target=check.win(os.path.join(direct, "PART.ZIP")))
if "velfs: question: Do you want to give a volume label to" not in text or "-> no" not in text:
    vz.fail("no label question for a fixed drive:\n" + text)
check_layout("one part on a fixed drive", [read(os.path.join(direct, "PART.ZIP"))], read(small))

# Members with data descriptors (zip writing a tree of two stored trees to a
# pipe) span over 720 KB images: each member's data end where a descriptor
# that fits is followed by the next header, the last one's search running
# up to the end of the source.
streamed_tree = check.path("streamed-tree")
for half, seed in (("a", 7), ("b", 8)):
    vz.build_tree(os.path.join(streamed_tree, "tree", half), seed)
streamed = check.path("streamed.zip")
write(streamed, check.host(["zip", "-q", "-X", "-0", "-fz-", "-r", "-", "tree"], cwd=streamed_tree).stdout)
streamed_bytes = read(streamed)
if not flags_of(streamed_bytes)[-1] & 8:
    vz.fail("zip wrote no data descriptor behind the last member")
streamed_images = images_of(os.path.join(check.path("streamed"), "s1.vel"), 2)
os.makedirs(check.path("streamed"))
span(streamed, streamed_images[0], ["ok"], flags=("-n", "-s", "1"))
if check_layout("data descriptors", parts_of(streamed_images), streamed_bytes) < 1:
    vz.fail("no streamed member's data lie across two images")
info_zip_accepts("streamed-joined", streamed_images, streamed_tree)

# Refused with the message, one table: a byte behind the end record's
# comment, the 64-bit extension, a self-extractor.
trailing = check.path("trailing.zip")
write(trailing, source_bytes + b"\0")
refused = check.path("refused")
os.makedirs(refused)
fixtures = os.path.join(check.args.source_dir, "tests", "fixtures", "zip")
REFUSALS = [("a byte after the end record", trailing, ["ok", "ok"], ("-n",)),
            ("the 64-bit extension", os.path.join(fixtures, "test_read_format_zip_zip64a.zip"), ["ok"], ()),
            ("a self-extractor", os.path.join(fixtures, "test_read_format_zip_sfx.bin"), ["ok"], ())]
for number, (what, refused_source, answers, flags) in enumerate(REFUSALS, 1):
    copy = check.path("refused-%d.zip" % number)
    shutil.copyfile(refused_source, copy)
    text = span(copy, os.path.join(refused, "t%d1.vel" % number), answers, flags=flags, code=1)
    if NOT_PLAIN not in text:
        vz.fail("%s was not refused with its message:\n%s" % (what, text))
print("velfs span: ok")
