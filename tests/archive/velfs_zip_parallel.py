"""velfs processes running at once on one machine: four tests of good
archives side by side all pass; changes of distinct archives in one folder
all land; changes of the same archive each either land or fail with an
error line, never vanish, and the archive stays whole for unzip and 7z.
Archives and files are made by the host's zip; the results go back to
unzip, zip and 7z."""

import os
import random
import subprocess
import zipfile

import velfs_zip_common as vz

ROUNDS = 3
PROCESSES = 4
# Added files do not compress, so their packed data go through spool files
# on the temporary drive rather than staying in memory.
EXTRA_BYTES = 300000
rng = random.Random(11)

check = vz.Check("velfs_zip_parallel")
wine_run = os.path.join(check.args.source_dir, "scripts", "wine-run")
velfs_exe = os.path.join(check.args.build_dir, vz.VELFS)

tree = check.path("tree")
vz.build_tree(tree)


def run_together(commands):
    """Starts one velfs per argument list at once and waits for all of
    them; (exit code, standard error) per command, in order."""
    started = []
    for arguments in commands:
        log = open(check.path("stderr-%d.txt" % len(started)), "w+b")
        process = subprocess.Popen([wine_run, check.args.build_dir, velfs_exe] + arguments,
                                   stdout=subprocess.DEVNULL, stderr=log)
        started.append((process, log))
    results = []
    for process, log in started:
        code = process.wait(timeout=600)
        log.seek(0)
        results.append((code, log.read().decode("cp1252", "replace")))
        log.close()
    return results


def make_zip(path):
    """A host zip of the test tree (several members, some deflated across
    more than one window), so that tests and changes take a while."""
    if os.path.exists(path):
        os.remove(path)
    check.host(["zip", "-r", "-q", "-X", path, "."], cwd=tree)


def members(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: archive.read(info.filename) for info in archive.infolist()
                if not info.filename.endswith("/")}


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)


# Four tests at once, each of its own copy and of one shared archive: the
# temporary files of the members and the spools of one process must never
# meet those of another.
shared = check.path("shared.zip")
make_zip(shared)
copies = []
for index in range(PROCESSES):
    copy = check.path("copy%d.zip" % index)
    make_zip(copy)
    copies.append(copy)
for round_number in range(ROUNDS):
    for targets in (copies, [shared] * PROCESSES):
        results = run_together([["t", check.win(target)] for target in targets])
        for target, (code, stderr) in zip(targets, results):
            if code != 0 or "velfs:" in stderr:
                vz.fail("round %d: velfs t %s at the same time as three others: exit %d\n%s"
                        % (round_number, target, code, stderr))

# Distinct archives in one folder changed at once: the new container of
# each write-back is made beside its archive, so the processes pick their
# temporary names in the same folder.
for round_number in range(ROUNDS):
    extras = []
    for index, copy in enumerate(copies):
        extra = check.path("extra-%d-%d.txt" % (round_number, index))
        write_file(extra, rng.randbytes(EXTRA_BYTES))
        extras.append(extra)
    before = [members(copy) for copy in copies]
    results = run_together([["a", check.win(copy), check.win(extra)] for copy, extra in zip(copies, extras)])
    for copy, extra, old, (code, stderr) in zip(copies, extras, before, results):
        if code != 0 or "velfs:" in stderr:
            vz.fail("round %d: velfs a %s beside three others: exit %d\n%s" % (round_number, copy, code, stderr))
        check.check_archive(copy)
        now = members(copy)
        with open(extra, "rb") as source:
            if now.get(os.path.basename(extra)) != source.read():
                vz.fail("round %d: the member added to %s is missing or wrong" % (round_number, copy))
        for name, data in old.items():
            if now.get(name) != data:
                vz.fail("round %d: %s lost or changed its member %s" % (round_number, copy, name))
    victims = [sorted(name for name in members(copy) if name.startswith("extra-%d-" % round_number))[0]
               for copy in copies]
    results = run_together([["rm", check.win(copy) + "\\" + victim] for copy, victim in zip(copies, victims)])
    for copy, victim, (code, stderr) in zip(copies, victims, results):
        if code != 0 or "velfs:" in stderr:
            vz.fail("round %d: velfs rm in %s beside three others: exit %d\n%s"
                    % (round_number, copy, code, stderr))
        check.check_archive(copy)
        if victim in members(copy):
            vz.fail("round %d: %s still holds the removed member %s" % (round_number, copy, victim))

# One archive changed by four processes at once: a change that reports
# success is in the archive afterwards, one that is not there reported an
# error, and the archive is whole.
for round_number in range(ROUNDS):
    make_zip(shared)
    original = members(shared)
    removable = sorted(name for name in original if "/" not in name and original[name])
    commands = []
    expected = []
    for index in range(PROCESSES):
        if index % 2 == 0:
            extra = check.path("same-%d-%d.txt" % (round_number, index))
            write_file(extra, rng.randbytes(EXTRA_BYTES))
            commands.append(["a", check.win(shared), check.win(extra)])
            expected.append(("added", os.path.basename(extra)))
        else:
            victim = removable[index // 2]
            commands.append(["rm", check.win(shared) + "\\" + victim])
            expected.append(("removed", victim))
    results = run_together(commands)
    check.check_archive(shared)
    now = members(shared)
    landed = 0
    for arguments, (kind, name), (code, stderr) in zip(commands, expected, results):
        present = name in now
        took_effect = present if kind == "added" else not present
        if code == 0 and not took_effect:
            vz.fail("round %d: velfs %s reported success, but the change is not in the archive\n%s"
                    % (round_number, " ".join(arguments), stderr))
        if code != 0 and "velfs:" not in stderr:
            vz.fail("round %d: velfs %s failed without an error line" % (round_number, " ".join(arguments)))
        if code != 0 and took_effect:
            vz.fail("round %d: velfs %s reported a failure, but its change is in the archive\n%s"
                    % (round_number, " ".join(arguments), stderr))
        landed += 1 if code == 0 else 0
    touched = {name for _, name in expected}
    for name, data in original.items():
        if name not in touched and now.get(name) != data:
            vz.fail("round %d: the untouched member %s was lost or changed" % (round_number, name))
    print("round %d on one archive: %d of %d changes landed, the others failed with an error"
          % (round_number, landed, PROCESSES))

print("ok")
