"""Checks file-type registration against Wine's reg.exe and cmd.exe.

The probe registers a type; reg query must show the extension key, the
class and its open command, and cmd's assoc and ftype the association.
A type made with assoc and ftype must read back as they show it. After the
probe unregisters them, the keys and associations are gone (a class the
program did not make stays). The program start entry is written, found by
reg query with the program's directory, and deleted again."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402

PROBE = os.path.join("tests", "foundation", "file_types_probe.exe")


def text(completed):
    return completed.stdout.decode("latin-1").replace("\r\n", "\n")


class Checker:
    def __init__(self, args):
        self.args = args
        self.failures = []

    def probe(self, *arguments):
        output = text(winerun.run_windows(self.args, PROBE, list(arguments)))
        fields = {}
        for line in output.splitlines():
            if line.startswith("result "):
                fields["result"] = int(line.split()[1])
            elif "=" in line:
                key, value = line.split("=", 1)
                fields[key] = value
            elif line.startswith("found "):
                fields["found"] = int(line.split()[1])
        return fields

    def tool(self, *arguments):
        completed = winerun.run_windows_tool(self.args, arguments[0], list(arguments[1:]))
        return completed.returncode, text(completed)

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message)

    def default_value(self, key):
        """The (Default) value of a key as reg query shows it, or None."""
        code, output = self.tool("reg.exe", "query", key, "/ve")
        if code != 0:
            return None
        for line in output.splitlines():
            parts = line.strip().split(None, 2)
            if parts and parts[0] == "(Default)" and len(parts) >= 2:
                return parts[2] if len(parts) == 3 else ""
        return None


def main():
    args = winerun.parse_args()
    check = Checker(args)

    # Registered by the program, seen by the system's tools.
    reply = check.probe("register", "vwcheck", "C:\\windows\\notepad.exe", "Velwin check document")
    check.expect(reply.get("result") == 1, "register gives 1: %r" % reply)
    own_class = reply.get("class", "")
    check.expect(own_class.startswith("vwcheck"), "a class of its own: %r" % own_class)
    written_command = 'C:\\windows\\notepad.exe "%1"'
    check.expect(check.default_value("HKCR\\.VWCHECK") == own_class, "reg query shows the extension's class")
    check.expect(check.default_value("HKCR\\" + own_class) == "Velwin check document",
                 "reg query shows the class's description")
    check.expect(check.default_value("HKCR\\" + own_class + "\\shell\\open\\command") == written_command,
                 "reg query shows the open command")
    code, output = check.tool("cmd.exe", "/c", "assoc", ".VWCHECK")
    check.expect(code == 0 and output.strip() == ".VWCHECK=" + own_class, "assoc shows it: %r" % output)
    code, output = check.tool("cmd.exe", "/c", "ftype", own_class)
    check.expect(code == 0 and output.strip() == own_class + "=" + written_command, "ftype shows it: %r" % output)

    # Made by the system's tools, read by the program.
    check.tool("cmd.exe", "/c", "assoc", ".vwread=vwread_class")
    # Separate words: cmd joins them, and a quoted whole would not be ftype's syntax.
    check.tool("cmd.exe", "/c", "ftype", "vwread_class=C:\\windows\\notepad.exe", "/p", "%1")
    check.tool("reg.exe", "add", "HKCR\\vwread_class\\DefaultIcon", "/ve", "/t", "REG_EXPAND_SZ",
               "/d", "%SystemRoot%\\system32\\shell32.dll,4", "/f")
    code, ftype = check.tool("cmd.exe", "/c", "ftype", "vwread_class")
    check.expect(code == 0 and ftype.startswith("vwread_class="), "ftype made the class: %r" % ftype)
    listed_command = ftype.strip().partition("=")[2].split("%")[0].rstrip()
    code, root = check.tool("cmd.exe", "/c", "echo", "%SystemRoot%")
    reply = check.probe("show", "VwRead")
    check.expect(reply.get("found") == 1, "a type made by assoc and ftype is listed: %r" % reply)
    check.expect(reply.get("class") == "vwread_class", "its class: %r" % reply)
    check.expect(reply.get("command") == listed_command,
                 "its command as ftype shows it, cut before the argument: %r / %r" % (reply, listed_command))
    check.expect(reply.get("icon") == root.strip() + "\\system32\\shell32.dll,4",
                 "its default icon, expanded: %r" % reply)

    # Unregistered: gone for the tools too.
    reply = check.probe("unregister", "VWCHECK")
    check.expect(reply.get("result") == 1, "unregister gives 1: %r" % reply)
    code, _ = check.tool("reg.exe", "query", "HKCR\\.VWCHECK")
    check.expect(code != 0, "the extension key is gone")
    code, _ = check.tool("reg.exe", "query", "HKCR\\" + own_class)
    check.expect(code != 0, "the program's own class is gone")
    code, output = check.tool("cmd.exe", "/c", "ftype", own_class)
    check.expect(code != 0 and own_class + "=" not in output, "ftype no longer knows it: %r" % output)
    code, output = check.tool("cmd.exe", "/c", "assoc", ".VWCHECK")
    check.expect(code != 0 and ".VWCHECK=" not in output, "assoc no longer knows it: %r" % output)
    reply = check.probe("unregister", "vwread")
    check.expect(reply.get("result") == 1, "unregistering the tools' type gives 1: %r" % reply)
    code, output = check.tool("cmd.exe", "/c", "assoc", ".vwread")
    check.expect(code != 0, "its association is gone: %r" % output)
    code, output = check.tool("cmd.exe", "/c", "ftype", "vwread_class")
    check.expect(code == 0 and "vwread_class=" in output, "a class the program did not make stays: %r" % output)
    check.tool("reg.exe", "delete", "HKCR\\vwread_class", "/f")

    # The program start entry.
    reply = check.probe("entry", "set")
    check.expect(reply.get("result") == 1, "the entry is written: %r" % reply)
    key = "HKLM\\" + reply.get("key", "?")
    code, output = check.tool("reg.exe", "query", key, "/v", reply.get("value", "?"))
    directory = winerun.windows_path(args.build_dir, os.path.join(args.build_dir, os.path.dirname(PROBE)))
    expected_line = "%s    REG_SZ    %s%s" % (reply.get("value"), directory, reply.get("file"))
    check.expect(code == 0 and expected_line.lower() in output.lower(),
                 "reg query shows the entry %r: %r" % (expected_line, output))
    check.expect(check.probe("entry", "has").get("result") == 1, "the entry is found")
    check.expect(check.probe("entry", "delete").get("result") == 1, "the entry is deleted")
    code, _ = check.tool("reg.exe", "query", key, "/v", reply.get("value", "?"))
    check.expect(code != 0, "reg query no longer finds the entry")
    check.expect(check.probe("entry", "has").get("result") == 0, "the entry is not found any more")

    if check.failures:
        raise SystemExit("%d checks failed" % len(check.failures))
    print("all file-type checks passed")


if __name__ == "__main__":
    main()
