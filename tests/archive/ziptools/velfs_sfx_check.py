"""velfs sfx against Info-ZIP, 7-Zip, unar, lhasa, mtools and the ZIP stub:
ZIP programs equal what `zip -A` makes of stub + archive (from a tree) or
follow the rule itself (a streamed archive with data descriptors: only the
central and end offsets grow by the stub's length), pass `unzip -tq`
without the "extra bytes" warning and `7z t`, list the same members in
velfs, and extract under windrive as the stub's own check wants; LHA
programs are the LHA stub and the archive and extract as lhasa does; RAR
and LHA programs from a stand-in stub are it and the archive; the sources
that cannot be made self-extracting and a failed write leave no program
and an existing one unchanged; the source may be the target."""

import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "sfx"))

import sfx_rar_extract_check as rar_extract  # noqa: E402
import sfx_support as sx  # noqa: E402
import sfx_lha_extract_check as lha_extract  # noqa: E402
import sfx_zip_extract_check as extract  # noqa: E402
import winerun  # noqa: E402

VELFS = sx.VELFS
NOT_POSSIBLE = "cannot be made into a self-extracting program"
# The stand-in stub of the RAR and LHA checks: no archive signature in it,
# a multiple of 512 bytes.
STAND_IN = (b"stand-in stub of known bytes; " * 40)[:1024]


velfs = sx.run_velfs


def win(args, path):
    return winerun.windows_path(args.build_dir, path)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fixture_copy(args, folder, relative):
    """A copy of a fixture in the folder (velfs reaches the build folder only)."""
    copy = os.path.join(folder, os.path.basename(relative))
    shutil.copyfile(os.path.join(args.source_dir, "tests", "fixtures", relative), copy)
    return copy


def leftovers(folder):
    return [name for name in os.listdir(folder) if name.upper().startswith("VEL_")]


def velfs_names(args, path):
    """(exit code, sorted member paths) of velfs ls -r of the archive in path."""
    result = winerun.run_windows(args, VELFS, ["ls", "-r", win(args, path) + ":"], timeout=300, check=False)
    return result.returncode, sorted(line.split(" ", 5)[-1] for line in result.stdout.decode("cp1252").splitlines())


def tested_by_tools(failures, case, exe):
    tested = subprocess.run(["unzip", "-tq", exe], capture_output=True, text=True)
    failures.expect(tested.returncode == 0 and "extra bytes" not in tested.stdout + tested.stderr, case,
                    "unzip -tq: %d %s" % (tested.returncode, tested.stdout + tested.stderr))
    seven = subprocess.run(["7z", "t", exe], capture_output=True, text=True)
    failures.expect(seven.returncode == 0, case, "7z t: %d %s" % (seven.returncode, seven.stdout[-400:]))


def check_zip_programs(args, display, work, failures):
    stub = sx.stub_bytes(args)
    # A tree zipped by zip -r (a 1 MB member among small ones): the same
    # bytes as zip -A makes of stub + archive.
    source = os.path.join(work, "tree")
    extract.make_source_tree(source, large=False)
    with open(os.path.join(source, "mega.bin"), "wb") as f:
        f.write(bytes((i * 7919) & 0xFF for i in range(1024 * 1024)))
    archive = os.path.join(work, "tree.zip")
    subprocess.run(["zip", "-qr", archive, "."], cwd=source, check=True)
    reference = os.path.join(work, "reference.exe")
    with open(reference, "wb") as f:
        f.write(stub + read(archive))
    subprocess.run(["zip", "-qA", reference], check=True)
    # A streamed archive with data descriptors (one member holds a header
    # signature): the rule itself.
    streamed_source = os.path.join(work, "streamed")
    os.makedirs(streamed_source)
    with open(os.path.join(streamed_source, "f"), "wb") as f:
        f.write(b"first file PK\x03\x04 with a signature inside\n" * 500)
    with open(os.path.join(streamed_source, "g"), "wb") as f:
        f.write(os.urandom(3000))
    streamed = os.path.join(work, "streamed.zip")
    with open(streamed, "wb") as f:
        f.write(subprocess.run("zip -q -fz- - f g | cat", shell=True, cwd=streamed_source, capture_output=True,
                               check=True).stdout)
    failures.expect(b"PK\x07\x08" in read(streamed), "streamed", "zip wrote no descriptor")
    rows = [("zip -r tree", archive, read(reference), source),
            ("streamed", streamed, stub + sx.shift_zip(read(streamed), len(stub)), streamed_source)]
    for case, zip_path, expected, tree in rows:
        exe = os.path.join(work, os.path.basename(zip_path)[:-4] + ".exe")
        code, errors = velfs(args, work, ["sfx", win(args, zip_path), win(args, exe)])
        if not failures.expect(code == 0 and os.path.isfile(exe), case, "exit %d\n%s" % (code, errors)):
            continue
        failures.expect(read(exe) == expected, case, "the program differs from the expected bytes")
        tested_by_tools(failures, case, exe)
        listed = velfs_names(args, exe)
        failures.expect(listed == velfs_names(args, zip_path) and listed[0] == 0, case,
                        "velfs ls: %s" % (listed,))
        run, target = extract.run_into(args, display, work, exe, "run-" + case.replace(" ", "-"))
        failures.expect(run.exit_code == 0 and not run.boxes, case, "exit %d, boxes %s" % (run.exit_code, run.boxes))
        extract.compare_tree(failures, case, tree, target, exe)
    # The source is the target: a plain ZIP archive named .exe becomes the
    # program in its place.
    same = os.path.join(work, "same.exe")
    shutil.copyfile(archive, same)
    code, errors = velfs(args, work, ["sfx", win(args, same), win(args, same)], ["yes"])
    failures.expect(code == 0 and read(same) == read(reference) and not leftovers(work), "source is the target",
                    "exit %d, same bytes %s, left %s\n%s" % (code, read(same) == read(reference), leftovers(work),
                                                             errors))
    # Without a source: the type question's ZIP gives the stub and an empty
    # archive that velfs opens; Cancel makes nothing.
    empty = os.path.join(work, "empty.exe")
    code, errors = velfs(args, work, ["sfx", win(args, empty)], ["1"])
    failures.expect(code == 0 and read(empty)[:len(stub)] == stub and velfs_names(args, empty) == (0, []),
                    "empty ZIP program", "exit %d\n%s" % (code, errors))
    cancelled = os.path.join(work, "cancelled.exe")
    code, errors = velfs(args, work, ["sfx", win(args, cancelled)], ["5"])
    failures.expect(code == 1 and not os.path.exists(cancelled) and "-> 5" in errors, "type question cancelled",
                    "exit %d\n%s" % (code, errors))


def check_lha_programs(args, display, work, failures):
    """LHA programs made by velfs are the LHA stub and the archive, and
    extract as lhasa does."""
    stub = lha_extract.stub_bytes(args)
    for fixture in ("lha/explzh_723-h2_lh5.lzh", "lha/lha_osk_201-h1_subdir.lzh"):
        source = fixture_copy(args, work, fixture)
        exe = os.path.join(work, os.path.basename(fixture) + ".exe")
        code, errors = velfs(args, work, ["sfx", win(args, source), win(args, exe)])
        if not failures.expect(code == 0 and os.path.isfile(exe), fixture, "exit %d\n%s" % (code, errors)):
            continue
        failures.expect(read(exe) == stub + read(source), fixture, "not the LHA stub followed by the archive")
        run, target = lha_extract.run_into(args, display, work, exe, os.path.basename(fixture))
        failures.expect(run.exit_code == 0 and not run.boxes, fixture, "exit %d, boxes %s" % (run.exit_code, run.boxes))
        lha_extract.compare_with_lhasa(failures, fixture, exe, work, target, "h2" in fixture)


def stub_data(slots):
    """A stub data file: the four sizes (ARJ, RAR, ZIP, LHA), then the stubs."""
    return struct.pack("<4I", *(len(s) for s in slots)) + b"".join(slots)


def velfs_beside(args, folder, slots):
    """A copy of velfs in folder beside a stub data file of its own."""
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "velfs.exe")
    shutil.copyfile(winerun.built_program(args, VELFS), program)
    with open(os.path.join(folder, "VELSFX.DAT"), "wb") as f:
        f.write(stub_data(slots))
    return program


def check_stand_in_stub(args, display, work, failures):
    folder = os.path.join(work, "stand-in")
    program = velfs_beside(args, folder, [b"", STAND_IN, b"", STAND_IN])
    rows = [("RAR", fixture_copy(args, folder, "rar/rar15-comment.rar"), ["lsar"], "Embedded RAR"),
            ("LHA", fixture_copy(args, folder, "lha/explzh_723-h2_lh5.lzh"), ["lhasa", "t"], None)]
    for case, source, tester, phrase in rows:
        exe = os.path.join(folder, case.lower() + ".exe")
        code, errors = velfs(args, work, ["sfx", win(args, source), win(args, exe)], program=program)
        if not failures.expect(code == 0 and os.path.isfile(exe), case, "exit %d\n%s" % (code, errors)):
            continue
        failures.expect(read(exe) == STAND_IN + read(source), case, "not the stub followed by the archive")
        tested = subprocess.run(tester + [exe], capture_output=True, text=True, errors="replace")
        failures.expect(tested.returncode == 0 and (phrase is None or phrase in tested.stdout), case,
                        "%s: %d %s" % (" ".join(tester), tested.returncode, tested.stdout[-400:] + tested.stderr))
    # A stub data file shorter than its sizes say: the message names it,
    # and nothing is made.
    with open(os.path.join(folder, "VELSFX.DAT"), "wb") as f:
        f.write(stub_data([b"", STAND_IN, b"", STAND_IN])[:16 + 512])
    exe = os.path.join(folder, "short.exe")
    code, errors = velfs(args, work, ["sfx", win(args, os.path.join(folder, "rar15-comment.rar")), win(args, exe)],
                         program=program)
    failures.expect(code == 1 and "VELSFX.DAT / while reading" in errors and not os.path.exists(exe)
                    and not leftovers(folder), "short stub data file", "exit %d\n%s" % (code, errors))
    # An empty LHA slot: refused before a file is made.
    with open(os.path.join(folder, "VELSFX.DAT"), "wb") as f:
        f.write(stub_data([b"", STAND_IN, b"", b""]))
    exe = os.path.join(folder, "no-lha.exe")
    code, errors = velfs(args, work, ["sfx", win(args, os.path.join(folder, "explzh_723-h2_lh5.lzh")), win(args, exe)],
                         program=program)
    failures.expect(code == 1 and NOT_POSSIBLE in errors and not os.path.exists(exe) and not leftovers(folder),
                    "LHA, empty slot", "exit %d\n%s" % (code, errors))
    # The stand-in's empty ARJ slot: refused before a file is made.
    code, errors = velfs(args, work, ["sfx", win(args, os.path.join(folder, "arj.exe"))], ["4"], program=program)
    failures.expect(code == 1 and NOT_POSSIBLE in errors and not os.path.exists(os.path.join(folder, "arj.exe")),
                    "ARJ from the type question", "exit %d\n%s" % (code, errors))


def check_refusals(args, display, work, failures):
    folder = os.path.join(work, "refusals")
    os.makedirs(folder)
    member = os.path.join(folder, "member.txt")
    with open(member, "wb") as f:
        f.write(b"a member\r\n" * 100)
    sources = {}
    subprocess.run(["arj", "a", "-y", "-i", os.path.join(folder, "a.arj"), "member.txt"], cwd=folder, check=True,
                   capture_output=True)
    sources["ARJ"] = "a.arj"
    subprocess.run(["tar", "cf", "a.tar", "member.txt"], cwd=folder, check=True)
    sources["TAR"] = "a.tar"
    with open(os.path.join(folder, "a.gz"), "wb") as f:
        f.write(subprocess.run(["gzip", "-c", "member.txt"], cwd=folder, check=True, capture_output=True).stdout)
    sources["GZIP"] = "a.gz"
    subprocess.run(["zip", "-q", "plain.zip", "member.txt"], cwd=folder, check=True)
    with open(os.path.join(folder, "sfx.exe"), "wb") as f:
        f.write(sx.stub_bytes(args) + read(os.path.join(folder, "plain.zip")))
    subprocess.run(["zip", "-qA", "sfx.exe"], cwd=folder, check=True)
    sources["self-extracting"] = "sfx.exe"
    subprocess.run(["zip", "-q", "-fz", "z64.zip", "member.txt"], cwd=folder, check=True)
    sources["ZIP64"] = "z64.zip"
    sources["RAR, empty slot"] = fixture_copy(args, folder, "rar/rar15-comment.rar")
    # The built stub data file fills the RAR and LHA slots: their empty-slot
    # rows run beside one without them.
    programs = {"RAR, empty slot": velfs_beside(args, os.path.join(folder, "no-rar"), [b"", b"", b"", STAND_IN]),
                "LHA, empty slot": velfs_beside(args, os.path.join(folder, "no-lha"), [b"", STAND_IN, b"", b""])}
    sources["LHA, empty slot"] = fixture_copy(args, folder, "lha/explzh_723-h2_lh5.lzh")
    old = b"an existing program\r\n"
    for case, source in sorted(sources.items()):
        source = os.path.join(folder, source)
        for existing in (False, True):
            row = "%s%s" % (case, ", existing target" if existing else "")
            target = os.path.join(folder, "out.exe")
            if existing:
                with open(target, "wb") as f:
                    f.write(old)
            code, errors = velfs(args, work, ["sfx", win(args, source), win(args, target)], ["yes"],
                                 program=programs.get(case, VELFS))
            kept = read(target) == old if existing else not os.path.exists(target)
            failures.expect(code == 1 and NOT_POSSIBLE in errors and kept and not leftovers(folder), row,
                            "exit %d, target kept %s, left %s\n%s" % (code, kept, leftovers(folder), errors))
            if os.path.exists(target):
                os.remove(target)


def check_rar_programs(args, display, work, failures):
    """A RAR archive written by velfs, made self-extracting by velfs: the
    RAR stub followed by the archive, extracting to the source tree."""
    source = os.path.join(work, "rar-src")
    for name, data in (("a.txt", b"a RAR member\r\n" * 2000), ("sub/b.bin", bytes(range(256)) * 40),
                       ("empty.dat", b"")):
        os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
        with open(os.path.join(source, name), "wb") as f:
            f.write(data)
    archive, exe = os.path.join(work, "tree.rar"), os.path.join(work, "tree-rar.exe")
    code, errors = velfs(args, work, ["a", win(args, archive)] +
                         [win(args, os.path.join(source, n)) for n in sorted(os.listdir(source))])
    if not failures.expect(code == 0, "RAR program", "velfs a: exit %d\n%s" % (code, errors)):
        return
    code, errors = velfs(args, work, ["sfx", win(args, archive), win(args, exe)])
    if not failures.expect(code == 0 and os.path.isfile(exe), "RAR program", "exit %d\n%s" % (code, errors)):
        return
    failures.expect(read(exe) == rar_extract.stub_bytes(args) + read(archive), "RAR program",
                    "not the RAR stub followed by the archive")
    run, target = rar_extract.run_rar(args, display, work, exe, "tree-rar")
    rar_extract.expect_same_tree(failures, "RAR program", source, target, run)


def check_failed_write(args, display, work, failures):
    """The target on a nearly full FAT12 image: the program does not fit,
    the existing file stays and the image stays sound."""
    image = os.path.join(work, "full.img")
    code, errors = velfs(args, work, ["mkimg", win(args, image), "360K"])
    if not failures.expect(code == 0, "full image", "mkimg: %d %s" % (code, errors)):
        return
    old = os.path.join(work, "old.exe")
    with open(old, "wb") as f:
        f.write(b"the old program\r\n" * 64)
    filler = os.path.join(work, "filler.bin")
    with open(filler, "wb") as f:
        f.write(b"\0" * (330 * 1024))
    for path, name in ((old, "::X.EXE"), (filler, "::FILLER.BIN")):
        subprocess.run(["mcopy", "-i", image, path, name], check=True)
    archive = os.path.join(work, "tree.zip")
    code, errors = velfs(args, work, ["sfx", win(args, archive), win(args, image) + ":\\X.EXE"], ["yes"])
    kept = subprocess.run(["mtype", "-i", image, "::X.EXE"], capture_output=True).stdout
    names = subprocess.run(["mdir", "-b", "-i", image, "::"], capture_output=True, text=True).stdout
    fsck = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    failures.expect(code == 1 and kept == read(old) and "VEL_" not in names.upper() and fsck.returncode == 0
                    and "X.EXE / while writing" in errors,
                    "full image", "exit %d, kept %s, names %s, fsck %d\n%s" % (code, kept == read(old), names,
                                                                               fsck.returncode, errors))


def main():
    sx.run_check("ziptools_velfs_sfx", ["zip", "unzip", "7z", "arj", "lsar", "lhasa", "mcopy", "mtype", "mdir",
                                         "fsck.fat", "Xvfb"],
                 [check_zip_programs, check_lha_programs, check_stand_in_stub, check_refusals, check_rar_programs,
                  check_failed_write])


if __name__ == "__main__":
    main()
