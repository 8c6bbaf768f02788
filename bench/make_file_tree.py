#!/usr/bin/env python3
"""A tree of many files of mixed sizes for the per-file benchmark.

    make_file_tree.py TREE MANIFEST BLOB [FILES [BYTES]]

writes FILES files (default 1,145) of BYTES bytes in all (default 72 MiB)
below the new folder TREE, spread over nested folders; sizes follow a
long-tailed spread (many files of a few kilobytes, a few of megabytes, some
empty), and the contents are text of words and random bytes, so that the
compressing formats have work of both kinds. Everything follows from a
fixed seed: the same arguments give the same tree on every machine.

MANIFEST lists the tree in the order of BLOB, one entry a line, with '\\'
between names: "D path" for a folder (before anything inside it) and
"F size path" for a file. BLOB is every file's bytes, one after the other,
in that order: the input of the floor program, and a single large file to
compress.
"""
import os
import random
import sys

WORDS = (
    "the of and to in is that for it as with was on be by this are or from at which but have an not they all "
    "file folder archive member header drive window copy move delete rename compare print find extract add "
    "table record entry name size time date attribute buffer stream block length offset checksum method level "
    "value count index list path target source error message dialog button menu icon task queue thread"
).split()
EXTENSIONS = [".txt", ".c", ".h", ".html", ".dat", ".bin", ".log", ".ini"]
FIXED_TIME = 1700000000  # every file and folder gets this modification time


def text_pool(rng, length):
    parts = []
    have = 0
    while have < length:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        line += " %d\n" % rng.randint(0, 99999)
        parts.append(line)
        have += len(line)
    return "".join(parts).encode("ascii")[:length]


def folders(rng):
    """Forty folders at one to three levels below the root."""
    result = [""]
    for top in range(8):
        top_name = "part%02d" % top
        result.append(top_name)
        for sub in range(rng.randint(2, 4)):
            sub_name = os.path.join(top_name, "sub%d" % sub)
            result.append(sub_name)
            if rng.random() < 0.4:
                result.append(os.path.join(sub_name, "deep"))
    return result


def sizes(rng, count, total):
    weights = [0.0 if rng.random() < 0.02 else rng.lognormvariate(9.0, 2.0) for _ in range(count)]
    # No file above 6% of the whole: a long tail, but no single member that
    # is the benchmark.
    cap = 0.06 * sum(weights)
    weights = [min(w, cap) for w in weights]
    scale = total / sum(weights)
    result = [int(w * scale) for w in weights]
    result[max(range(count), key=lambda i: result[i])] += total - sum(result)
    return result


def main():
    if len(sys.argv) not in (4, 5, 6):
        sys.exit(__doc__)
    tree, manifest_path, blob_path = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1145
    total = int(sys.argv[5]) if len(sys.argv) > 5 else 72 * 1024 * 1024
    rng = random.Random(1145)
    text = text_pool(rng, 4 << 20)
    noise = rng.randbytes(4 << 20)
    dirs = folders(rng)
    files = {d: [] for d in dirs}
    for number, size in enumerate(sizes(rng, count, total)):
        files[rng.choice(dirs)].append(("file%04d%s" % (number, rng.choice(EXTENSIONS)), size))
    os.makedirs(tree)
    with open(manifest_path, "w", newline="\n") as manifest, open(blob_path, "wb") as blob:
        for folder in dirs:
            if folder:
                os.makedirs(os.path.join(tree, folder))
                manifest.write("D %s\n" % folder.replace("/", "\\"))
            for name, size in files[folder]:
                relative = os.path.join(folder, name)
                # Text, random bytes, or text with runs of random bytes.
                kind = rng.random()
                data = bytearray()
                while len(data) < size:
                    pool = text if kind < 0.5 or (kind < 0.8 and rng.random() < 0.7) else noise
                    start = rng.randrange(len(pool) // 2)
                    data += pool[start:start + min(size - len(data), len(pool) - start)]
                with open(os.path.join(tree, relative), "wb") as out:
                    out.write(data)
                blob.write(data)
                manifest.write("F %d %s\n" % (size, relative.replace("/", "\\")))
    for folder, _, names in os.walk(tree, topdown=False):
        for name in names:
            os.utime(os.path.join(folder, name), (FIXED_TIME, FIXED_TIME))
        os.utime(folder, (FIXED_TIME, FIXED_TIME))


if __name__ == "__main__":
    main()
