"""Runs the build's Windows programs under Wine for host-side checks.

A check script gets --build-dir and --source-dir; it runs probes with
run_windows() and exchanges files through scratch_dir(), which Windows
programs see under the build drive (W:)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def parse_args(extra=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    if extra:
        extra(parser)
    return parser.parse_args()


def windows_path(build_dir, host_path):
    """The Windows path of a host path inside the build folder."""
    build_dir = os.path.realpath(build_dir)
    host_path = os.path.realpath(host_path)
    rel = os.path.relpath(host_path, build_dir)
    if rel.startswith(".."):
        raise ValueError(host_path + " is not inside the build folder")
    return "W:\\" + rel.replace("/", "\\") if rel != "." else "W:\\"


def scratch_dir(build_dir, name):
    """A fresh folder for one check inside the build folder."""
    path = os.path.join(build_dir, "test-scratch", name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def copy_velwin(args, program, destination):
    """Copies a built Velwin program (Velwin.exe or a stand-in) to a file or
    folder, with the shell-hook library VELWIN32.DLL beside it, as an
    installation has them: Velwin.exe does not load without the library."""
    shutil.copy(built_program(args, program), destination)
    folder = destination if os.path.isdir(destination) else os.path.dirname(destination)
    shutil.copy(built_program(args, "app/VELWIN32.DLL"), folder)


def built_program(args, program):
    """The host path of a program of the build (a path relative to the
    build folder, or absolute). A program that was not built fails the
    check: it must never pass for want of something to run."""
    exe = program if os.path.isabs(program) else os.path.join(args.build_dir, program)
    if not os.path.isfile(exe):
        raise SystemExit("%s is not built" % exe)
    return exe


def _run_to_files(command, input_bytes, timeout, env, cwd=None):
    """Runs a command of Wine with its output going to unnamed files instead
    of pipes, and returns the CompletedProcess (stdout and stderr as bytes)
    once the program has ended. A Wine process that the program starts (the
    default desktop, a service) keeps the program's standard error and may
    outlive it by minutes: a pipe would stay open that long and hold the
    check until its time-out, while the program's end is what it waits for."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            result = subprocess.run(command, input=input_bytes, stdout=out, stderr=err, timeout=timeout,
                                    env=_environment(env), cwd=cwd)
        except subprocess.TimeoutExpired as expired:
            # What the program wrote before it was ended tells where it hung.
            out.seek(0)
            err.seek(0)
            raise subprocess.TimeoutExpired(expired.cmd, expired.timeout, out.read(), err.read()) from None
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(result.args, result.returncode, out.read(), err.read())


def _environment(env):
    """The check's environment with the entries of `env` (e.g. the DISPLAY
    of a private display) put over it."""
    return dict(os.environ, **env) if env else None


def run_windows(args, program, arguments=(), input_bytes=None, timeout=120, check=True, env=None, desktop=None):
    """Runs a Windows program of the build; returns the CompletedProcess
    (stdout and stderr as bytes). `env` adds to or replaces environment
    entries (a private display: {"DISPLAY": ...}). `desktop` ("name,WxH")
    runs the program on a Wine desktop of its own: its windows, focus and
    screen size are then apart from those of other programs of the prefix;
    the exit code is then explorer's (0), not the program's."""
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    exe = built_program(args, program)
    command = [exe]
    if desktop:
        command = ["explorer", "/desktop=" + desktop, windows_path(args.build_dir, exe)]
    result = _run_to_files([wine_run, args.build_dir] + command + list(arguments), input_bytes, timeout, env)
    if check and result.returncode != 0:
        sys.stderr.write(result.stdout.decode("latin-1") + result.stderr.decode("latin-1"))
        raise SystemExit("%s %s failed with exit code %d" % (program, " ".join(arguments), result.returncode))
    return result


def run_windows_tool(args, tool, arguments=(), timeout=120, env=None):
    """Runs a command-line tool of Wine's own Windows (reg.exe, cmd.exe and
    the like), found on Wine's path, in the build's prefix. Returns the
    CompletedProcess (stdout and stderr as bytes); the exit code is the
    caller's to judge. It starts in the build folder (W:), a folder Wine can
    reach."""
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    return _run_to_files([wine_run, args.build_dir, tool] + list(arguments), None, timeout, env, cwd=args.build_dir)


WINESERVER = "/usr/lib/wine/wineserver"
WINE64 = "/usr/lib/wine/wine64"


def start_prefix_wine(args, env):
    """A persistent wineserver and Wine's own system processes for the prefix
    of `env` (a check's own WINEPREFIX), started with their output going
    nowhere: started by a run whose output is captured, they would hold its
    pipes open."""
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-p"], **quiet)
    subprocess.run([WINE64, "cmd.exe", "/c", "exit", "0"], cwd=args.build_dir, **quiet)


def stop_prefix_wine(env):
    """Ends every Wine process of the prefix of `env` and waits for them."""
    subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
