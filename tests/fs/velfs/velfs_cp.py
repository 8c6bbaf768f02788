"""velfs cp -r of the generated tree gives a copy that diff -r and cmp find
identical, with the sources' sizes, last-write times and read-only
attribute. The sparse 5 GiB file is part of the copy: velfs skips blocks of
zero bytes on native drives, so the copy is sparse too and takes seconds."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402
import host_tools  # noqa: E402

args = vt.winerun.parse_args()
host_tools.require("velfs_cp", "diff", "cmp")
base = vt.winerun.scratch_dir(args.build_dir, "velfs-cp")
source = os.path.join(base, "source tree")
copy = os.path.join(base, "copy \u00e9")
tree = vt.build(source)

started = time.time()
result = vt.run_velfs(args, ["cp", "-r", vt.winerun.windows_path(args.build_dir, source),
                             vt.winerun.windows_path(args.build_dir, base) + "\\copy \u00e9".encode("cp1252").decode("latin-1")])
seconds = time.time() - started
if result.stderr:
    vt.fail("unexpected messages: %r" % result.stderr)

diff = subprocess.run(["diff", "-r", source, copy], capture_output=True)
if diff.returncode != 0:
    vt.fail("diff -r finds differences:\n%s" % diff.stdout.decode("utf-8", "replace"))

for rel, size in sorted(tree.items()):
    a = os.path.join(source, rel)
    b = os.path.join(copy, rel)
    if size is None:
        if not os.path.isdir(b):
            vt.fail("%s: no directory in the copy" % rel)
        continue
    if subprocess.run(["cmp", a, b], capture_output=True).returncode != 0:
        vt.fail("%s: cmp finds differences" % rel)
    sa, sb = os.stat(a), os.stat(b)
    if sb.st_size != sa.st_size:
        vt.fail("%s: size %d, source %d" % (rel, sb.st_size, sa.st_size))
    if int(sb.st_mtime) != int(sa.st_mtime):
        vt.fail("%s: last-write time %s, source %s" % (rel, vt.local_text(sb.st_mtime), vt.local_text(sa.st_mtime)))
    if (sb.st_mode & 0o200 == 0) != (sa.st_mode & 0o200 == 0):
        vt.fail("%s: read-only attribute not kept" % rel)

big = os.stat(os.path.join(copy, "sparse 5 GiB.bin"))
if big.st_blocks * 512 > 64 * 1024 * 1024:
    vt.fail("the copy of the sparse file takes %d bytes" % (big.st_blocks * 512))

print("velfs cp -r copied %d entries identically in %.1f s" % (len(tree), seconds))
