"""The host's tools that the checks hand our output to.

A check names the tools it needs before it starts. When one is not
installed, the check reports itself skipped (exit code SKIPPED, which CTest
shows as "Skipped" and the CI run counts as a failure): a check never passes
without having judged anything."""

import shutil
import subprocess
import sys

# The exit code of a skipped check: CTest's SKIP_RETURN_CODE of every host
# check (cmake/VelwinBuild.cmake and native/CMakeLists.txt).
SKIPPED = 77

# The Debian package of each tool that is not named after its package. Every
# tool is called by the name its own package gives it: "lhasa" and "jlha",
# never "lha", which Debian's alternatives point at whichever of the two was
# installed first.
PACKAGES = {
    "7z": "p7zip-full",
    "lsar": "unar",
    "bsdtar": "libarchive-tools",
    "jlha": "jlha-utils",
    "fsck.fat": "dosfstools",
    "mkfs.fat": "dosfstools",
    "diff": "diffutils",
    "cmp": "diffutils",
    "xclip": "xclip",
    "Xvfb": "xvfb",
    "import": "imagemagick",
    "convert": "imagemagick",
    "identify": "imagemagick",
    "xwininfo": "x11-utils",
    "xprop": "x11-utils",
    "xwd": "x11-apps",
    "lnkinfo": "liblnk-utils",
}
for _mtool in ("mformat", "minfo", "mdir", "mcopy", "mtype", "mmd", "mlabel", "mattrib"):
    PACKAGES[_mtool] = "mtools"


def missing(tools):
    """The tools of the list that are not on the PATH."""
    return [tool for tool in tools if shutil.which(tool) is None]


def require(check, *tools):
    """Ends the check as skipped unless every tool is installed."""
    absent = missing(tools)
    if absent:
        packages = sorted({PACKAGES.get(tool, tool) for tool in absent})
        print("%s: SKIPPED: not installed: %s (Debian packages: %s)"
              % (check, " ".join(absent), " ".join(packages)))
        sys.stdout.flush()
        sys.exit(SKIPPED)


def require_or_fail(check, *tools):
    """Ends the check as failed unless every tool is installed."""
    absent = missing(tools)
    if absent:
        print("%s: FAILED: not installed: %s" % (check, " ".join(absent)))
        sys.stdout.flush()
        sys.exit(1)


def run_checked(command, **kwargs):
    """Runs a host tool and gives its standard output as text; an exit code
    other than 0 ends the check as failed with everything the tool said."""
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit("FAIL: %s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                                     result.stdout.decode("latin-1"),
                                                     result.stderr.decode("latin-1")))
    return result.stdout.decode("latin-1")
