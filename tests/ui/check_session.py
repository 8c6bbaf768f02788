"""One running instance and the program's end, with real processes under
Wine: a second instance hands its command line over and ends with 0; two
started at the same moment leave one; with no arguments the running one only
comes forward; damaged hand-over blocks from another process are refused and
leave every handle open; Wine's own `wineboot --end-session` is refused
(exit code 1) while an operation runs, and otherwise answered only after the
configuration file is written.

Once every window of a program has answered the session's end, wineboot
sends the end itself and terminates the program if it is still running
then, as Windows may: a program that answered has nothing left to do but
return. An instance ended that way passes only when wineboot reports that it
terminated this very process and the instance had logged its last step.

The check runs in a Wine prefix of its own: the session's end it asks for
reaches every program of the prefix, and in the run's shared prefix it could end
the programs of checks running beside it.

Logs stay in the build folder (test-scratch/session/)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402

PROBE = "tests/ui/session_probe.exe"
# Each wait ends on the line or exit it waits for; this limit only catches a
# hang (Wine starts programs slowly on a loaded machine).
SETTLE_SECONDS = 120


class Instance:
    """A probe started in the background, logging to its own file."""

    def __init__(self, args, folder, name, extra=()):
        self.log = os.path.join(folder, name + ".log")
        self.output = open(os.path.join(folder, name + "-output.txt"), "wb")
        wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
        self.process = subprocess.Popen(
            [wine_run, args.build_dir, winerun.built_program(args, PROBE),
             winerun.windows_path(args.build_dir, self.log)] + list(extra),
            stdout=self.output, stderr=subprocess.STDOUT, env=args.env)

    def lines(self):
        try:
            with open(self.log, encoding="latin-1") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, line, count=1):
        deadline = time.time() + SETTLE_SECONDS
        while time.time() < deadline:
            if self.lines().count(line) >= count:
                return True
            time.sleep(0.1)
        return False

    def exit_code(self, timeout=SETTLE_SECONDS):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()


# wineboot's own trace names each process it terminates after the end.
TERMINATED = re.compile(r"terminating process ([0-9a-f]+)")


def end_session(args):
    """wineboot --end-session: its exit code and the ids of the processes it
    terminated once they had answered."""
    result = winerun.run_windows_tool(args, "wineboot", ["--end-session"], timeout=120,
                                      env=dict(args.env, WINEDEBUG="trace+wineboot"))
    terminated = {int(match, 16) for match in TERMINATED.findall(result.stderr.decode("latin-1"))}
    return result.returncode, terminated


def process_id(instance):
    for line in instance.lines():
        if line.startswith("process "):
            return int(line.split()[1])
    return None


def check_hand_over(args, folder, failures):
    running = Instance(args, folder, "running")
    try:
        if not running.wait_for("ready"):
            failures.append("the first instance never became ready: %s" % running.lines())
            return running
        cases = [
            ("second", ["one", "two three"], "handed [one two three]"),
            ("no-arguments", [], "handed []"),
        ]
        for number, (name, extra, wanted) in enumerate(cases, 1):
            second = Instance(args, folder, name, extra)
            code = second.exit_code()
            second.stop()
            if code != 0 or second.lines() != ["handed over"]:
                failures.append("%s: exit %s, log %s" % (name, code, second.lines()))
            if not running.wait_for(wanted):
                failures.append("%s: the running instance logged %s" % (name, running.lines()))
            # Its window comes forward after it logged the hand-over.
            if not running.wait_for("forward", number):
                failures.append("%s: the running instance did not come forward: %s" % (name, running.lines()))

        out = os.path.join(folder, "bad-blocks.txt")
        result = winerun.run_windows(args, PROBE, ["--post-bad-blocks", winerun.windows_path(args.build_dir, running.log),
                                                  winerun.windows_path(args.build_dir, out)], check=False,
                                 env=args.env)
        report = open(out).read().split("\n") if os.path.exists(out) else []
        wanted = ["refused 5", "event open", "short-section open", "huge-length open", "no-nul open", ""]
        if result.returncode != 0 or report != wanted:
            failures.append("bad blocks: exit %d, report %s" % (result.returncode, report))
        if any(line.startswith("handed") for line in running.lines()[-6:]):
            failures.append("a bad block was handed on: %s" % running.lines())
        # Still taking good blocks afterwards.
        after = Instance(args, folder, "after-bad-blocks", ["still", "here"])
        after.exit_code()
        after.stop()
        if not running.wait_for("handed [still here]"):
            failures.append("no hand-over after the bad blocks: %s" % running.lines())
    except BaseException:
        running.stop()
        raise
    return running


def check_end_accepted(args, running, failures, name):
    config = running.log + ".ini"
    code, terminated = end_session(args)
    # The answer came only after the program ended: the file is there now.
    if code != 0 or not os.path.exists(config):
        failures.append("%s: wineboot --end-session %d, configuration written %s, log %s"
                        % (name, code, os.path.exists(config), running.lines()))
    exit_code = running.exit_code()
    lines = running.lines()
    # A process wineboot terminated dies by a signal (a negative code here).
    ended_by_wineboot = (exit_code is not None and exit_code < 0 and process_id(running) in terminated
                         and lines[-1:] == ["exit"])
    if (exit_code != 0 and not ended_by_wineboot) or "ended, save 1" not in lines:
        failures.append("%s: the instance ended with %s, log %s, wineboot terminated %s"
                        % (name, exit_code, lines, sorted(terminated)))


def check_started_together(args, folder, failures):
    pair = [Instance(args, folder, "together-%d" % i, ["together"]) for i in range(2)]
    try:
        deadline = time.time() + SETTLE_SECONDS
        while time.time() < deadline and sum(p.process.poll() is not None for p in pair) < 1:
            time.sleep(0.1)
        gone = [p for p in pair if p.process.poll() is not None]
        if len(gone) != 1:
            failures.append("started together: %d ended" % len(gone))
            return
        staying = [p for p in pair if p is not gone[0]][0]
        if gone[0].process.returncode != 0 or gone[0].lines() != ["handed over"]:
            failures.append("started together: the second ended with %s, log %s"
                            % (gone[0].process.returncode, gone[0].lines()))
        # The other one took the hand-over, so it runs on (until the session
        # ends below), whatever the machine's speed.
        if not staying.wait_for("handed [together]") or staying.process.poll() is not None:
            failures.append("started together: the running one logged %s, ended %s"
                            % (staying.lines(), staying.process.poll()))
            return
        check_end_accepted(args, staying, failures, "started together")
    finally:
        for p in pair:
            p.stop()


def check_end_refused_while_busy(args, folder, failures):
    stop = os.path.join(folder, "stop-busy")
    busy = Instance(args, folder, "busy", ["--busy", winerun.windows_path(args.build_dir, stop)])
    try:
        if not busy.wait_for("ready"):
            failures.append("the busy instance never became ready")
            return
        code, _ = end_session(args)
        if code != 1 or "asked 1940" not in busy.lines() or busy.process.poll() is not None:
            failures.append("while busy: wineboot --end-session %d, log %s, running %s"
                            % (code, busy.lines(), busy.process.poll() is None))
        if os.path.exists(busy.log + ".ini"):
            failures.append("while busy: the configuration was written")
        open(stop, "w").close()
        check_end_accepted(args, busy, failures, "after the operation")
    finally:
        busy.stop()


def start_own_prefix(args, folder):
    """A fresh prefix for the check, with its wineserver running; args.env
    points every Wine run of the check to it."""
    args.env = dict(os.environ, WINEPREFIX=os.path.join(folder, "prefix"))
    subprocess.run(["sh", os.path.join(args.source_dir, "scripts", "wine-prepare.sh"), args.build_dir], env=args.env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    winerun.start_prefix_wine(args, args.env)


def main():
    args = winerun.parse_args()
    folder = winerun.scratch_dir(args.build_dir, "session")
    failures = []
    start_own_prefix(args, folder)
    try:
        running = check_hand_over(args, folder, failures)
        try:
            check_end_accepted(args, running, failures, "idle")
        finally:
            running.stop()
        check_started_together(args, folder, failures)
        check_end_refused_while_busy(args, folder, failures)
    finally:
        winerun.stop_prefix_wine(args.env)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
