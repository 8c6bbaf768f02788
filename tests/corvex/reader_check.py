"""The WinHelp reader against hlpgen.py's fixtures: help_dump (built with
the sanitizers) opens every file of tests/fixtures/corvex and must find
what hlpgen.py says is there - the directory, |SYSTEM, the phrases, every
TopicLink record with its position, character position and expanded text,
the contexts (with names that hash back to their hash), each topic's
keywords, the map and the baggage. Each hostile fixture must end with the
fatal error its JSON names, without a crash. The checked-in fixtures must
also be what hlpgen.py writes today."""

import glob
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "hlpgen"))
import corvex_fixtures  # noqa: E402
import hlpgen  # noqa: E402

FIXTURES = corvex_fixtures.FIXTURES

MAGIC, DAMAGED_PART, DAMAGED_DIRECTORY = 200, 206, 207
# Damage names the internal file it lies in, or the directory.
FATAL_IDS = {"magic": (MAGIC,), "format": (DAMAGED_PART, DAMAGED_DIRECTORY)}
WARNING_IDS = {"cut": 35}
COMPILER_WARNING = 34
DUMP_SECONDS = 60


def dump(tool, path):
    result = subprocess.run([tool, path], capture_output=True, timeout=DUMP_SECONDS)
    if result.returncode != 0:
        raise AssertionError("help_dump ended with %d: %s" % (result.returncode, result.stderr.decode("latin-1")[-2000:]))
    items = json.loads(result.stdout.decode("latin-1"))
    found = {"warnings": [], "links": [], "fatal_list": []}
    for item in items:
        if "warning" in item:
            found["warnings"].append(item["warning"])
        elif "fatal" in item:
            found["fatal_list"].append(item["fatal"])
        elif "link" in item:
            found["links"].append(item["link"])
        else:
            found.update(item)
    return found


def topic_of(want, ctx):
    return next(t["number"] for t in want["topics"] if ctx in t["contexts"])


def compare(name, want, got, failures):
    name_of_fixture = name
    def same(what, expected, actual):
        if expected != actual:
            failures.append("%s: %s: expected %r, the reader found %r" % (name, what, expected, actual))

    same("status", "ok", got.get("status"))
    if got.get("status") != "ok":
        return
    warnings = [w for w in got["warnings"] if w[0] != COMPILER_WARNING]
    same("warnings", [], warnings)
    same("compiler warning", want["minor"] != hlpgen.MINOR_VERSION["HC31"],
         any(w[0] == COMPILER_WARNING for w in got["warnings"]))
    same("new font descriptors", want["font_descriptor"] == 42, got["new_fonts"])
    for key in ("fonts", "files", "minor", "compressed", "title", "copyright", "citation", "system_records", "phrases",
                "phrase_kind", "topic_blocks"):
        same(key, want[key], got.get(key))
    same("record count", len(want["links"]), len(got["links"]))
    for n, (expected, actual) in enumerate(zip(want["links"], got["links"])):
        for key in ("type", "pos", "charpos", "count", "text"):
            same("record %d %s" % (n, key), expected[key], actual[key])
    headers = [link for link in got["links"] if "keywords" in link]
    for topic, header in zip(want["topics"], headers):
        words = set(header["keywords"].split(";")) - {""}
        same("topic %d keywords" % topic["number"], set(topic["keywords"]), words)
    same("contexts", [[h, off] for _, h, off in want["contexts"]], [[h, off] for h, off, _ in got["contexts"]])
    for h, _, reconstructed in got["contexts"]:
        if hlpgen.context_hash(reconstructed) != h and reconstructed != "0x%08X" % h:
            failures.append("%s: the name %r does not hash to 0x%08X" % (name, reconstructed, h))
    same("map", [[num, offset] for _, num, offset in want["map"]], [[num, offset] for num, offset, _ in got["map"]])
    # The mapped topic's name: a name of its context, HC30 of its number.
    names = {}
    for number, topic in enumerate(want["topics"]):
        for ctx in topic["contexts"]:
            names[ctx] = hlpgen.context_hash(ctx)
        names["#%d" % number] = number + hlpgen.HC30_BROWSE_BASE
    for (ctx, _, _), (_, _, name) in zip(want["map"], got["map"]):
        key = "#%d" % topic_of(want, ctx) if want["version"] == "HC30" else ctx
        if hlpgen.context_hash(name) != names[key] and name != "0x%08X" % names[key]:
            failures.append("%s: the map names %r for %s" % (name_of_fixture, name, ctx))
    same("baggage", want["baggage"], got["baggage"])


def judge_hostile(name, want, got, failures):
    fatal = got["fatal_list"]
    if "names" in want["expect"]:
        if got.get("status") != "ok" or got.get("files") != want["files"] or got.get("baggage") != want["baggage"]:
            failures.append("%s: expected the files %r listed as they are, the reader ended %r with %r" %
                            (name, want["files"], got.get("status"), got.get("files")))
        return
    if "writer_warnings" in want["expect"]:
        # Damage only the topic writer sees: the reader reads it whole.
        if got.get("status") != "ok" or got["warnings"] or fatal:
            failures.append("%s: expected a whole reading, the reader ended %r with %r %r" %
                            (name, got.get("status"), got["warnings"], fatal))
        return
    if "warning" in want["expect"]:
        expected_id = WARNING_IDS[want["expect"]["warning"]]
        if got.get("status") != "ok" or expected_id not in [w[0] for w in got["warnings"]]:
            failures.append("%s: expected the warning %d and the end of the file, the reader ended %r with %r %r" %
                            (name, expected_id, got.get("status"), got["warnings"], fatal))
        return
    expected_ids = FATAL_IDS[want["expect"]["fatal"]]
    if got.get("status") != "fatal" or not fatal or fatal[0][0] not in expected_ids or \
            (fatal[0][0] == DAMAGED_PART and not fatal[0][3]):
        failures.append("%s: expected the fatal error %r (a damaged part by its name), the reader ended %r with %r" %
                        (name, expected_ids, got.get("status"), fatal))


def fresh_fixtures(failures):
    with tempfile.TemporaryDirectory() as scratch:
        hlpgen.main(["hlpgen", scratch])
        made = sorted(os.listdir(scratch))
        kept = sorted(os.path.basename(p) for p in glob.glob(os.path.join(FIXTURES, "*")))
        if made != kept:
            failures.append("tests/fixtures/corvex holds %r, hlpgen.py writes %r" % (kept, made))
        for name in made:
            path = os.path.join(FIXTURES, name)
            with open(os.path.join(scratch, name), "rb") as a:
                new = a.read()
            if os.path.exists(path):
                with open(path, "rb") as b:
                    if b.read() != new:
                        failures.append("%s is not what hlpgen.py writes today" % name)


def main():
    tool = corvex_fixtures.built_tool("HELP_DUMP")
    if not tool:
        return 1
    failures = []
    fresh_fixtures(failures)
    cases = corvex_fixtures.fixtures()
    if not cases:
        failures.append("no fixtures in " + FIXTURES)
    for want, path in cases:
        name = want["name"]
        try:
            got = dump(tool, path)
        except (AssertionError, subprocess.TimeoutExpired, ValueError) as error:
            failures.append("%s: %s" % (name, error))
            continue
        if "hostile" in want:
            judge_hostile(name, want, got, failures)
        else:
            compare(name, want, got, failures)
    return corvex_fixtures.finish(failures, "the reader found what hlpgen.py wrote in %d fixtures" % len(cases))


if __name__ == "__main__":
    sys.exit(main())
