"""Self-extracting programs made with velfs, as the README says to make
them: `velfs a` into a missing .exe asks for the archive type, and the ZIP
and RAR programs it writes extract themselves under windrive. velfs never writes a
program its stub cannot extract (encrypted members, new or added to an
existing program), and a cancelled type question or a type without a stub
says so; none of them leaves a file or changes one."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_rar_extract_check  # noqa: E402
import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402

CONTENT = b"unpacked by the program itself\r\n" * 50
ENCRYPTED = "a self-extracting program cannot hold encrypted members"
CANCELLED = "the kind of the new archive was not chosen (cancelled); nothing was made"


def no_stub(kind):
    return "no self-extracting program can be made for %s archives" % kind


def velfs(args, work, arguments, answers=None):
    return sx.run_velfs(args, work, arguments, answers)


def check_refusals(args, display, work, failures):
    member = os.path.join(work, "member.txt")
    with open(member, "wb") as f:
        f.write(CONTENT)
    member_windows = winerun.windows_path(args.build_dir, member)
    # The ZIP program, made as the README says; answers: ZIP is the first
    # type offered.
    program = os.path.join(work, "app.exe")
    code, errors = velfs(args, work, ["a", winerun.windows_path(args.build_dir, program), member_windows], ["yes"])
    if failures.expect(code == 0 and os.path.isfile(program), "ZIP program", "exit %d\n%s" % (code, errors)):
        target = os.path.join(work, "app-out")
        run = sx.run_stub(args, display, program, sx.script_lines(winerun.windows_path(args.build_dir, target)),
                          work, name="app")
        extracted = sx.tree_files(target) if os.path.isdir(target) else {}
        failures.expect(run.exit_code == 0 and not run.boxes and extracted == {"member.txt": CONTENT}, "ZIP program",
                        "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(extracted)))
    # The RAR program: the second type offered.
    rar_program = os.path.join(work, "rar.exe")
    code, errors = velfs(args, work, ["a", winerun.windows_path(args.build_dir, rar_program), member_windows],
                         ["no", "yes"])
    if failures.expect(code == 0 and os.path.isfile(rar_program), "RAR program", "exit %d\n%s" % (code, errors)):
        run, target = sfx_rar_extract_check.run_rar(args, display, work, rar_program, "rar")
        extracted = sx.tree_files(target) if os.path.isdir(target) else {}
        failures.expect(run.exit_code == 0 and not run.boxes and extracted == {"member.txt": CONTENT}, "RAR program",
                        "exit %d, boxes %s, files %s" % (run.exit_code, run.boxes, sorted(extracted)))
    before = open(program, "rb").read() if os.path.isfile(program) else None
    # (case, program name, -p or not, answers, phrase of the failure line)
    rows = [
        ("new program with -p", "secret.exe", True, ["yes"], ENCRYPTED),
        ("type question cancelled", "cancelled.exe", False, [], CANCELLED),
        # The LHA stub exists, but velfs a does not yet write a new LHA
        # archive behind it: refused all the same, no file left.
        ("LHA program", "lha.exe", False, ["no", "no", "yes"], "lha.exe"),
        ("ARJ program", "arj.exe", False, ["no", "no", "no", "yes"], no_stub("ARJ")),
    ]
    for case, name, encrypted, answers, phrase in rows:
        path = os.path.join(work, name)
        arguments = ["a"] + (["-p", "secret"] if encrypted else []) + [winerun.windows_path(args.build_dir, path),
                                                                        member_windows]
        code, errors = velfs(args, work, arguments, answers)
        failures.expect(code == 1 and phrase in errors and "12001" not in errors and not os.path.exists(path), case,
                        "exit %d, file left: %s\n%s" % (code, os.path.exists(path), errors))
    # Members added or copied with -p into an existing program: refused,
    # the program as it was.
    if before is not None:
        program_windows = winerun.windows_path(args.build_dir, program)
        for case, arguments in (("a -p into the program", ["a", "-p", "secret", program_windows, member_windows]),
                                ("cp -p into the program", ["cp", "-p", "secret", member_windows,
                                                            program_windows + ":\\copied.txt"])):
            code, errors = velfs(args, work, arguments)
            failures.expect(code == 1 and ENCRYPTED in errors and open(program, "rb").read() == before, case,
                            "exit %d\n%s" % (code, errors))


def main():
    sx.run_check("sfx_velfs_make", ["Xvfb"], [check_refusals])


if __name__ == "__main__":
    main()
