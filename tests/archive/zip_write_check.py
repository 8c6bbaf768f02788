"""Archives written by the ZIP class judged by the host's tools: Info-ZIP's
zip makes an archive (plainly, and streamed into a pipe so that every
member has a data descriptor and is encrypted), the probe adds plain and
encrypted members and writes the archive back, and unzip -t, zip -T and
7z t must accept the result; every member must read back unchanged and
the streamed members must keep their descriptors."""

import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

PASSWORD = "pw42"
failures = []


def run(command, cwd, stdout=None):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=stdout is None,
                            stdout=stdout, timeout=120)
    out = b"" if stdout is not None else result.stdout + result.stderr
    return result.returncode, out


def expect(condition, what, output=b""):
    if not condition:
        failures.append("%s\n%s" % (what, output.decode("latin-1") if isinstance(output, bytes) else output))


def main():
    args = winerun.parse_args()
    host_tools.require("zip_write_check", "zip", "unzip", "7z")
    folder = winerun.scratch_dir(args.build_dir, "zip_write")
    inner = winerun.windows_path(args.build_dir, folder)[2:]
    source = os.path.join(folder, "src")
    os.makedirs(os.path.join(source, "sub"))
    files = {
        "text.txt": b"".join(b"line %d of a text that deflates well\r\n" % i for i in range(3000)),
        "sub/noise.bin": os.urandom(7000),
        "empty.txt": b"",
    }
    for name, data in files.items():
        with open(os.path.join(source, name), "wb") as out:
            out.write(data)
    added = {"sub/text2.txt": files["text.txt"], "noise.bin": files["sub/noise.bin"], "empty.txt": b""}

    # An archive zip writes to a file, and one streamed into a pipe.
    run(["zip", "-q", "-r", os.path.join(folder, "plain.zip"), "."], source)
    with open(os.path.join(folder, "streamed.zip"), "wb") as out:
        zipper = subprocess.Popen(["zip", "-q", "-r", "-fz-", "-P", PASSWORD, "-", "."], cwd=source,
                                  stdout=subprocess.PIPE)
        out.write(zipper.stdout.read())
        zipper.wait()

    for archive, encrypted in (("plain.zip", False), ("streamed.zip", True)):
        path = os.path.join(folder, archive)
        streamed_before = {i.filename: i.flag_bits for i in zipfile.ZipFile(path).infolist()}
        plain = ["\\%s=%s\\src\\%s" % (m.replace("/", "\\"), inner,
                                        {"sub/text2.txt": "text.txt", "noise.bin": "sub\\noise.bin",
                                         "empty.txt": "empty.txt"}[m]) for m in added]
        result = winerun.run_windows(args, os.path.join("tests", "archive", "zip_write_probe.exe"),
                                     ["%s\\%s" % (inner, archive), "-"] + plain, check=False)
        expect(result.returncode == 0, "%s: probe (plain members)" % archive, result.stdout + result.stderr)
        if not encrypted:
            # zip -T hands no password to the unzip it runs.
            code, out = run(["zip", "-T", archive], folder)
            expect(code == 0 and b"OK" in out, "%s: zip -T" % archive, out)
        result = winerun.run_windows(args, os.path.join("tests", "archive", "zip_write_probe.exe"),
                                     ["%s\\%s" % (inner, archive), PASSWORD,
                                      "\\secret.txt=%s\\src\\text.txt" % inner], check=False)
        expect(result.returncode == 0, "%s: probe (encrypted member)" % archive, result.stdout + result.stderr)

        code, out = run(["unzip", "-t", "-P", PASSWORD, archive], folder)
        expect(code == 0 and b"No errors detected" in out, "%s: unzip -t" % archive, out)
        code, out = run(["7z", "t", "-p" + PASSWORD, archive], folder)
        expect(code == 0 and b"Everything is Ok" in out, "%s: 7z t" % archive, out)
        expected = dict(added)
        expected["secret.txt"] = files["text.txt"]
        for name, data in files.items():
            expected[name] = data
        for name, data in expected.items():
            code, out = run(["unzip", "-p", "-P", PASSWORD, archive, name], folder)
            expect(code == 0 and out == data, "%s: %s reads back differently" % (archive, name))
        infos = {i.filename: i for i in zipfile.ZipFile(path).infolist()}
        for name, flags in streamed_before.items():
            if name in added:
                continue  # replaced by a member of ours
            expect(name in infos and (infos[name].flag_bits & 9) == (flags & 9),
                   "%s: %s lost its flags %x" % (archive, name, flags))
        missing = [name for name in ("secret.txt", "noise.bin", "sub/text2.txt") if name not in infos]
        expect(not missing, "%s: members missing: %s" % (archive, " ".join(missing)))
        if not missing:
            expect((infos["secret.txt"].flag_bits & 1) == 1, "%s: secret.txt is not encrypted" % archive)
            expect(infos["noise.bin"].compress_type == 0, "%s: noise.bin should be stored" % archive)
            expect(infos["sub/text2.txt"].compress_type == 8, "%s: sub/text2.txt should be deflated" % archive)

    shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.stderr.write("\n\n".join(failures) + "\n")
        return 1
    print("zip_write_check: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
