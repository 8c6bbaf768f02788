"""Files that open as no container (text, an empty file, zeros, a ZIP64
archive of the host's zip) fail velfs ls, t and x with the one error line,
and every file system is gone once velfs shuts its layer down: a refused
open keeps no reference (velfs reports any file system still alive after
the shutdown). A good archive of the host's zip is the control row."""

import os

import velfs_zip_common as vz

check = vz.Check("velfs_refused_open")
source = check.path("source")
os.makedirs(source)
with open(os.path.join(source, "member.txt"), "wb") as out:
    out.write(b"a member of the archive\n" * 200)


def zip_with(name, *flags):
    path = check.path(name)
    check.host(["zip", "-q", "-X"] + list(flags) + [path, "member.txt"], cwd=source)
    return path


def plain(name, data):
    path = check.path(name)
    with open(path, "wb") as out:
        out.write(data)
    return path


NOT_OPENED = "not an archive or disk image"
ALIVE = "still alive"
cases = [
    # (file, opens)
    (plain("text.zip", b"plain text, not an archive\r\n" * 20), False),
    (plain("empty.zip", b""), False),
    (plain("zeros.zip", bytes(4096)), False),
    (zip_with("zip64.zip", "-fz"), False),
    (zip_with("good.zip"), True),
]
for path, opens in cases:
    root = check.win(path) + ":"
    target = check.path("out-" + os.path.basename(path))
    os.makedirs(target)
    for arguments in (["ls", root], ["t", check.win(path)], ["x", check.win(path), check.win(target)]):
        result = check.velfs(arguments, code=0 if opens else 1)
        what = "velfs %s (%s)" % (" ".join(arguments), os.path.basename(path))
        if ALIVE in result.text:
            vz.fail("%s left a file system alive after the shutdown:\n%s" % (what, result.text))
        if not opens:
            lines = [line for line in result.text.splitlines() if line.startswith("velfs:")]
            if len(lines) != 1 or NOT_OPENED not in lines[0]:
                vz.fail("%s: expected one line saying the file cannot be opened, got:\n%s" % (what, result.text))

print("ok")
