"""velfs join against Info-ZIP's split archives: `zip -s 64k` and
`zip -s 100k` sets, and the 64k set cut again so that a local header lies
across two parts (as other spanning programs write them; Info-ZIP ends a
part early instead), join through the disk prompt answered with each next
part's path into the archives Info-ZIP's own join makes of them, which
unzip tests and extracts identical to the source tree. So do the parts on
numbered disk images with their labels checked, an archive with data
descriptors cut into parts, and what span writes of a plain archive and of
one with data descriptors, each back into its very bytes. Sets that do not fit together, that need ZIP's
64-bit extension, and a label that differs are refused: no target is left
and an existing one stays as it was. A part that is itself the target is
replaced by the joined archive only once that is complete."""

import os
import shutil
import struct

from velfs_zip_common import Check, build_tree, compare_trees, fail

CHECK = "archive_velfs_join"
NOT_SPANNED = "This file is not part of a multi-volume ZIP archive, or its parts do not fit together."
LABEL_DIFFERS = "The label of this disk does not match the next part of the archive."
DISK_NOT_OPENED = "The disk cannot be opened."
PART_NOT_OPENED = "The part on this disk cannot be opened."
NOT_JOINED = "the parts were not joined; the target is unchanged"


def part_names(folder, stem):
    """Info-ZIP's names of a set's parts in order: .z01, .z02, ..., .zip."""
    numbered = sorted(name for name in os.listdir(folder)
                      if name.startswith(stem + ".z") and name[len(stem) + 2:].isdigit())
    return [os.path.join(folder, name) for name in numbered] + [os.path.join(folder, stem + ".zip")]


def read_parts(paths):
    parts = []
    for path in paths:
        with open(path, "rb") as f:
            parts.append(f.read())
    return parts


def write_parts(folder, stem, parts):
    os.makedirs(folder, exist_ok=True)
    names = ["%s.z%02d" % (stem, index + 1) for index in range(len(parts) - 1)] + [stem + ".zip"]
    paths = [os.path.join(folder, name) for name in names]
    for path, data in zip(paths, parts):
        with open(path, "wb") as f:
            f.write(data)
    return paths


def records(stream, signature, fixed, length_offsets):
    """(start, length) of each record of a kind in the joined-up parts."""
    found = []
    at = stream.find(signature)
    while at >= 0:
        length = fixed + sum(struct.unpack_from("<H", stream, at + o)[0] for o in length_offsets)
        found.append((at, length))
        at = stream.find(signature, at + 4)
    return found


def local_headers(stream):
    return records(stream, b"PK\x03\x04", 30, (26, 28))


def headers_across(parts):
    """Local headers whose fixed part, name or extra field lie across the
    end of a part."""
    bounds, total = [], 0
    for part in parts[:-1]:
        total += len(part)
        bounds.append(total)
    return [(at, length) for at, length in local_headers(b"".join(parts))
            if any(at < bound < at + length for bound in bounds)]


def as_first_part(plain):
    """A plain archive as the one part of a spanned set: the spanning
    signature in front, every offset moved behind it."""
    stream = bytearray(b"PK\x07\x08" + plain)
    end = stream.rindex(b"PK\x05\x06")
    count = struct.unpack_from("<H", stream, end + 10)[0]
    central = struct.unpack_from("<I", stream, end + 16)[0] + 4
    struct.pack_into("<I", stream, end + 16, central)
    at = central
    for _ in range(count):
        struct.pack_into("<I", stream, at + 42, struct.unpack_from("<I", stream, at + 42)[0] + 4)
        at += 46 + sum(struct.unpack_from("<HHH", stream, at + 28))
    return [bytes(stream)]


def recut(parts, first_size, size):
    """The same spanned archive cut into parts of other sizes: the first of
    first_size bytes, then of size; every central header's disk and offset,
    and the end record's, rewritten for the new cuts."""
    starts, total = [], 0
    for part in parts:
        starts.append(total)
        total += len(part)
    stream = bytearray(b"".join(parts))
    sizes = [first_size]
    while sum(sizes) + size < len(stream):
        sizes.append(size)
    sizes.append(len(stream) - sum(sizes))

    def place(absolute):
        disk = 0
        while disk + 1 < len(sizes) and absolute >= sizes[disk]:
            absolute -= sizes[disk]
            disk += 1
        return disk, absolute

    end = stream.rindex(b"PK\x05\x06")
    old_disk = struct.unpack_from("<H", stream, end + 6)[0]
    count = struct.unpack_from("<H", stream, end + 10)[0]
    old_offset = struct.unpack_from("<I", stream, end + 16)[0]
    central = starts[old_disk] + old_offset
    new_disk, new_offset = place(central)
    struct.pack_into("<HH", stream, end + 4, len(sizes) - 1, new_disk)
    struct.pack_into("<I", stream, end + 16, new_offset)
    at = central
    for _ in range(count):
        disk, offset = struct.unpack_from("<H", stream, at + 34)[0], struct.unpack_from("<I", stream, at + 42)[0]
        disk, offset = place(starts[disk] + offset)
        struct.pack_into("<H", stream, at + 34, disk)
        struct.pack_into("<I", stream, at + 42, offset)
        at += 46 + sum(struct.unpack_from("<HHH", stream, at + 28))
    out, at = [], 0
    for s in sizes:
        out.append(bytes(stream[at:at + s]))
        at += s
    return out


class JoinCheck(Check):
    def join(self, label, paths, target, answers=None, flags=()):
        """velfs join of the set whose parts are paths (host paths, or
        Windows paths W:...) into target, each disk prompt answered with
        the next part's path (or with the answer lines given): the
        CompletedProcess."""
        paths = [path if path.startswith("W:") else self.win(path) for path in paths]
        if answers is None:
            answers = ["ok " + path for path in paths[1:]]
        answer_file = self.path(label + ".answers")
        with open(answer_file, "w") as f:
            f.write("\n".join(answers) + "\n")
        return self.velfs(["--answers", self.win(answer_file), "join"] + list(flags) +
                          [paths[0], self.win(target)], code=None)

    def joins(self, label, paths, tree, expected, target=None):
        """The set joins into the expected archive (the bytes of the file
        named), which unzip tests without a warning and extracts identical
        to the tree."""
        target = target or self.path(label + "-joined.zip")
        result = self.join(label, paths, target)
        if result.returncode != 0 or "velfs: message" in result.text:
            fail("%s: velfs join: exit %d\n%s" % (label, result.returncode, result.text))
        prompts = result.text.count("velfs: disk:")
        if prompts != len(paths) - 1:
            fail("%s: %d disk prompts for %d parts\n%s" % (label, prompts, len(paths), result.text))
        tested = self.host(["unzip", "-tq", target])
        if b"warning" in tested.stdout + tested.stderr:
            fail("%s: unzip -tq warns:\n%s" % (label, tested.stdout.decode("latin-1")))
        out = self.path(label + "-out")
        self.host(["unzip", "-q", target, "-d", out])
        compare_trees(tree, os.path.join(out, "tree"))
        with open(target, "rb") as joined, open(expected, "rb") as want:
            if joined.read() != want.read():
                fail("%s: the joined archive differs from %s" % (label, os.path.basename(expected)))

    def round_trip(self, name):
        """The archive name.zip spanned by velfs span and joined by velfs
        join is the same file again."""
        source = self.path(name + ".zip")
        disks = -(-os.path.getsize(source) // 362496)
        if disks < 2:
            fail("%s: the archive should need two 360 KB disks" % name)
        folder = self.path(name + "-span")
        os.makedirs(folder)
        span_answers = self.path(name + "-span.answers")
        with open(span_answers, "w") as f:
            f.write("ok\n" * disks)
        first = self.win(os.path.join(folder, "rt1.vel")) + ":\\PART.ZIP"
        result = self.velfs(["--answers", self.win(span_answers), "span", "-s", "0", "-n", "-l",
                             self.win(source), first], code=None)
        if result.returncode != 0:
            fail("%s: velfs span: exit %d\n%s" % (name, result.returncode, result.text))
        joined_path = self.path(name + "-round-trip.zip")
        result = self.join(name + "-round-trip", [first], joined_path, answers=["ok"] * (disks - 1),
                           flags=["-n", "-l"])
        if result.returncode != 0 or "velfs: message" in result.text or "velfs: question" in result.text:
            fail("%s: velfs join: exit %d\n%s" % (name, result.returncode, result.text))
        with open(joined_path, "rb") as joined, open(source, "rb") as want:
            if joined.read() != want.read():
                fail("%s: join(span(x)) differs from x" % name)

    def refused(self, label, paths, message, answers=None, flags=(), old=b"an earlier file\n"):
        """The join fails with the message; an existing target stays as it
        was (old None: there was none, and none is left)."""
        target = self.path(label + "-target.zip")
        if old is not None:
            with open(target, "wb") as f:
                f.write(old)
        result = self.join(label, paths, target, answers, flags)
        if result.returncode != 1 or message not in result.text or NOT_JOINED not in result.text:
            fail("%s: exit %d, expected 1 with %r\n%s" % (label, result.returncode, message, result.text))
        if old is None and os.path.exists(target):
            fail("%s: a target was left behind" % label)
        if old is not None:
            with open(target, "rb") as f:
                if f.read() != old:
                    fail("%s: the existing target was changed" % label)
        leftovers = sorted(name for name in set(os.listdir(self.base)) - self.known
                           if not name.endswith(".answers"))
        if leftovers:
            fail("%s: files left behind: %r" % (label, leftovers))


def main():
    check = JoinCheck(CHECK, tools=("mformat", "mcopy"))
    tree = check.path("tree")
    build_tree(tree)
    for size in ("64k", "100k"):
        check.host(["zip", "-q", "-X", "-s", size, "-r", "set%s.zip" % size, "tree"], cwd=check.base)
    sets = {size: part_names(check.base, "set" + size) for size in ("64k", "100k")}
    for size, paths in sets.items():
        if len(paths) < 3:
            fail("zip -s %s made %d parts; the tree should need more" % (size, len(paths)))

    # Info-ZIP ends a part early rather than split a header; the same set
    # cut again puts a local header (not the first) across two parts.
    parts = read_parts(sets["64k"])
    headers = local_headers(b"".join(parts))
    across_at = headers[len(headers) // 2][0] + 9
    recut_parts = recut(parts, across_at % 65536 or 65536, 65536)
    if not headers_across(recut_parts):
        fail("the cut set has no local header across two parts")
    sets["recut"] = write_parts(check.path("recut"), "recut", recut_parts)

    # Info-ZIP's own join of its sets is the archive expected of each; the
    # cut set holds the same archive as the 64k one.
    expected = {}
    for size in ("64k", "100k"):
        expected[size] = check.path("info%s.zip" % size)
        check.host(["zip", "-q", "-s", "0", "set%s.zip" % size, "--out", expected[size]], cwd=check.base)
    expected["recut"] = expected["64k"]
    for label, paths in sets.items():
        check.joins("set" + label, paths, tree, expected[label])

    # A disk that cannot be opened and a part that is not there: told (each
    # message takes an answer line; the missing file is also told by the
    # stream layer), and the prompt comes again.
    paths = sets["100k"]
    answers = ["ok " + check.win(check.path("absent.vel")) + ":\\PART.ZIP", "ok",
               "ok " + check.win(check.path("absent.z02")), "ok", "ok"]
    answers += ["ok " + check.win(path) for path in paths[1:]]
    result = check.join("retries", paths, check.path("retries.zip"), answers=answers)
    if result.returncode != 0 or DISK_NOT_OPENED not in result.text or PART_NOT_OPENED not in result.text:
        fail("retries: exit %d\n%s" % (result.returncode, result.text))
    with open(check.path("retries.zip"), "rb") as joined, open(expected["100k"], "rb") as want:
        if joined.read() != want.read():
            fail("retries: the joined archive differs from Info-ZIP's join")

    # A part that is the target: replaced by the joined archive at the end.
    same = check.path("same")
    shutil.copytree(os.path.dirname(sets["100k"][0]), same,
                    ignore=lambda folder, names: [n for n in names if not n.startswith("set100k.")])
    same_paths = part_names(same, "set100k")
    check.joins("same", same_paths, tree, expected["100k"], target=same_paths[0])

    # The parts on numbered floppy images labelled as spanning labels them,
    # each under the same name. The second disk's label differs: Yes asks
    # for another disk, whose label differs too and which is used anyway
    # (No); the numbers go on from there. The other prompts are answered
    # with the path shown.
    def image(name, label, part):
        path = check.path(name + ".img")
        check.host(["mformat", "-C", "-f", "1440", "-v", label, "-i", path, "::"])
        check.host(["mcopy", "-i", path, part, "::SET.ZIP"])
        return check.win(path) + ":\\SET.ZIP"
    first_disk = image("disk1", "ZIPDISK001", sets["100k"][0])
    image("disk2", "OTHER", sets["100k"][1])
    other_disk = image("other2", "OTHER", sets["100k"][1])
    image("other3", "ZIPDISK003", sets["100k"][2])
    result = check.join("images", [first_disk], check.path("images.zip"),
                        answers=["ok", "yes", "ok " + other_disk, "no", "ok"], flags=["-n", "-l"])
    if result.returncode != 0 or result.text.count(LABEL_DIFFERS) != 2 or "other3.img" not in result.text:
        fail("images: velfs join -n -l: exit %d\n%s" % (result.returncode, result.text))
    with open(check.path("images.zip"), "rb") as joined, open(expected["100k"], "rb") as want:
        if joined.read() != want.read():
            fail("images: the joined archive differs from Info-ZIP's join")

    # join(span(x)) is x byte for byte: an archive spanned over numbered
    # 360 KB images with labels joins back into the same bytes.
    check.host(["zip", "-q", "-X", "-0", "-r", "stored.zip", "tree"], cwd=check.base)
    check.round_trip("stored")
    # An archive written to a pipe (its members with data descriptors),
    # spanned here over 100,000-byte parts, joins back into itself: the
    # descriptors are found across the ends of parts.
    streamed = check.host(["zip", "-q", "-X", "-0", "-fz-", "-r", "-", "tree"], cwd=check.base).stdout
    with open(check.path("streamed.zip"), "wb") as f:
        f.write(streamed)
    streamed_parts = recut(as_first_part(streamed), 100000, 100000)
    streamed_paths = write_parts(check.path("streamed"), "streamed", streamed_parts)
    check.joins("streamed", streamed_paths, tree, check.path("streamed.zip"))
    # velfs span takes it too, the search for its last descriptor reaching
    # the end of the archive, and the join gives it back byte for byte.
    check.round_trip("streamed")

    # Refusals. The sets for them are built before the names are noted, so
    # that anything the joins leave shows up.
    check.host(["zip", "-q", "-X", "-r", "plain.zip", "tree"], cwd=check.base)
    hundred = read_parts(sets["100k"])
    trailing = write_parts(check.path("trailing"), "set", hundred[:-1] + [hundred[-1] + b"\0"])
    last = bytearray(hundred[-1])
    central = last.find(b"PK\x01\x02")
    struct.pack_into("<H", last, central + 34, len(hundred))
    later = write_parts(check.path("later"), "set", hundred[:-1] + [bytes(last)])
    # A spanning signature in front of an archive whose member needs the
    # 64-bit extension (sizes all ones, the sizes in its extra field).
    with open(os.path.join(check.args.source_dir, "tests", "fixtures", "zip", "test_read_format_zip_zip64a.zip"),
              "rb") as f:
        wide = write_parts(check.path("wide"), "set", [b"PK\x07\x08" + f.read()])
    check.known = set(os.listdir(check.base)) | {n + "-target.zip" for n in ("not-spanned", "trailing", "later")}
    check.refused("not-spanned", [check.path("plain.zip")], NOT_SPANNED)
    check.refused("trailing", trailing, NOT_SPANNED)
    check.refused("later", later, NOT_SPANNED, old=None)
    check.refused("wide", wide, NOT_SPANNED, old=None)
    # The label of the drive the parts are on is not the first disk's:
    # the question is answered Cancel.
    check.refused("label", sets["100k"], LABEL_DIFFERS, answers=["cancel"], flags=["-l"], old=None)
    print("%s: ok" % CHECK)


if __name__ == "__main__":
    main()
