"""Runs the build's Windows programs under Wine for host-side checks.

A check script gets --build-dir and --source-dir; it runs probes with
run_windows() and exchanges files through scratch_dir(), which Windows
programs see under the build drive (W:)."""

import argparse
import os
import shutil
import subprocess
import sys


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


def run_windows(args, program, arguments=(), input_bytes=None, timeout=120, check=True):
    """Runs a Windows program of the build; returns the CompletedProcess
    (stdout and stderr as bytes)."""
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    exe = program if os.path.isabs(program) else os.path.join(args.build_dir, program)
    result = subprocess.run([wine_run, args.build_dir, exe] + list(arguments),
                            input=input_bytes, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        sys.stderr.write(result.stdout.decode("latin-1") + result.stderr.decode("latin-1"))
        raise SystemExit("%s %s failed with exit code %d" % (program, " ".join(arguments), result.returncode))
    return result


def run_windows_tool(args, tool, arguments=(), timeout=120):
    """Runs a command-line tool of Wine's own Windows (reg.exe, cmd.exe and
    the like), found on Wine's path, in the build's prefix. Returns the
    CompletedProcess (stdout and stderr as bytes); the exit code is the
    caller's to judge. It starts in the build folder (W:), a folder Wine can
    reach."""
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    return subprocess.run([wine_run, args.build_dir, tool] + list(arguments),
                          capture_output=True, timeout=timeout, cwd=args.build_dir)
