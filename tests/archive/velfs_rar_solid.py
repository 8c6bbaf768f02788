"""Solid RAR archives written by rar_solid_probe (the compressor's state
carried from member to member): unar extracts them; velfs extracts the
whole archive, a late member alone (decoding those in front of it), an
earlier member after it (from the members already decoded), passes over a
directory between members, and after a damaged member starts the stream
again, so that the members in front of it still extract."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
from velfs_rar_common import RarCheck  # noqa: E402

fail = vz.fail
PROBE = os.path.join("tests", "archive", "rar_solid_probe.exe")

check = RarCheck("velfs-rar-solid", ("lsar", "unar", "diff"))
vz.winerun.built_program(check.args, PROBE)

rng = random.Random(3)
base = b"".join(rng.choice([b"solid ", b"stream ", b"member ", b"\r\n", b"window "]) for _ in range(6000))
FILES = {
    "a.txt": base,
    "b.txt": base[1000:] + rng.randbytes(3000) + base[:5000],
    "c.txt": base[::-1] + base[:20000],
    "d.bin": rng.randbytes(2000) + base[7000:30000],
}
source = check.path("source")
os.makedirs(os.path.join(source, "between"))
for name, data in FILES.items():
    with open(os.path.join(source, name), "wb") as f:
        f.write(data)
# unar reads a directory in a solid stream only in front of the packed
# members (behind one it fails on the next member): its archive has the
# directory first, the one for velfs between members.
PEER_ENTRIES = ["between/", "a.txt", "b.txt", "c.txt", "d.bin"]
ENTRIES = ["a.txt", "b.txt", "between/", "c.txt", "d.bin"]


def make(name, damage=None, entries=ENTRIES):
    archive = check.path(name)
    arguments = [check.win(archive)] + (["-damage", str(damage)] if damage else [])
    for entry in entries:
        arguments.append(entry if entry.endswith("/") else "%s=%s" % (entry, check.win(os.path.join(source, entry))))
    result = vz.winerun.run_windows(check.args, PROBE, arguments, check=False)
    if result.returncode != 0:
        fail("rar_solid_probe %s: %s" % (name, result.stderr.decode("latin-1")))
    return archive


def member(archive, name):
    return check.win(archive) + ":\\" + name


def cat(archive, names, code=0):
    return check.velfs(["cat"] + [member(archive, name) for name in names], code=code)


for name, entries in (("peer.rar", PEER_ENTRIES), ("solid.rar", ENTRIES)):
    archive = make(name, entries=entries)
    if entries == PEER_ENTRIES:
        check.host(["lsar", "-t", archive])
        peer = check.path("unar-" + name)
        check.host(["unar", "-q", "-D", "-o", peer, archive])
        check.host(["diff", "-r", source, peer])
    ours = check.path("ours-" + name)
    check.velfs(["x", check.win(archive), check.win(ours)])
    check.host(["diff", "-r", source, ours])
solid = check.path("solid.rar")

# A late member alone, then an earlier one in the same run.
CASES = [["c.txt"], ["d.bin", "b.txt"], ["c.txt", "a.txt", "d.bin"], ["b.txt", "b.txt"]]
for names in CASES:
    got = cat(solid, names).stdout
    if got != b"".join(FILES[name] for name in names):
        fail("solid: cat %s gave other bytes" % " ".join(names))

# A damaged second member: it and the members behind it fail; the stream
# starts again, so the first member still extracts in the same run.
damaged = make("damaged.rar", damage=2)
result = cat(damaged, ["c.txt", "a.txt"], code=1)
if result.stdout != FILES["a.txt"]:
    fail("damaged: the first member did not extract after the failure")
if "c.txt" not in result.text:
    fail("damaged: no failure reported for c.txt:\n" + result.text)
result = cat(damaged, ["a.txt", "b.txt", "a.txt"], code=1)
if result.stdout != FILES["a.txt"] * 2:
    fail("damaged: the chain did not start again")
print("velfs-rar-solid: ok")
