"""Shared by the velfs write checks of the formats whose members carry their
own headers (LHA, ARJ): files and trees from a model ({path: bytes, or None
for a directory ending in '/'}), the table of changes each check makes to
an archive of the base tree, and the comparison of a peer's extraction with
the model."""

import os
import shutil

import velfs_zip_common as vz


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree(root, model):
    for path, data in model.items():
        if data is None:
            os.makedirs(os.path.join(root, path), exist_ok=True)
        else:
            write(os.path.join(root, path), data)


def rename_dir(model, old, new):
    return {(new + path[len(old):] if path.startswith(old) else path): data for path, data in model.items()}


def matches_model(check, peer, expected, label):
    """The tree a peer extracted into peer holds exactly the expected model
    (diff -r against the model written out)."""
    model = check.path("model-" + label)
    shutil.rmtree(model, ignore_errors=True)
    os.makedirs(model)
    make_tree(model, expected)
    check.host(["diff", "-r", model, peer])


def each_change(check, archive, label, changes, base_tree, untouched):
    """Makes the changes to archive one by one; after each, yields its step
    name (label-change), the change's label, the paths it made new members
    and the expected tree. untouched (a set of paths) loses every path a
    change made or touched."""
    expected = dict(base_tree)
    for change, arguments, new, touched, update in changes:
        # A replacement asks first (the answer goes to standard error).
        result = check.velfs([a.replace("{A}", check.win(archive)) for a in arguments], code=None)
        if result.returncode != 0:
            vz.fail("%s %s: exit %d\n%s" % (label, change, result.returncode, result.text))
        expected = update(expected)
        untouched -= new | touched
        yield "%s-%s" % (label, change), change, new, expected


def tree_changes(check, source, text, noise, replacement):
    """Each change: (label, velfs arguments with {A} for the archive, the
    paths it makes new members, the paths whose members it touches, and the
    change to the expected tree). source(name, data) makes a file to add;
    text packs well, noise does not, replacement replaces a.txt."""
    return [
        ("add", ["a", "{A}", check.win(source("new.txt", text))], {"new.txt"}, set(),
         lambda m: dict(m, **{"new.txt": text})),
        ("add-into-dir", ["cp", check.win(source("noise.bin", noise)), "{A}:\\sub\\noise.bin"], {"sub/noise.bin"},
         set(), lambda m: dict(m, **{"sub/noise.bin": noise})),
        ("replace", ["--yes", "cp", check.win(source("a.txt", replacement)), "{A}:\\a.txt"], {"a.txt"}, set(),
         lambda m: dict(m, **{"a.txt": replacement})),
        ("delete", ["rm", "{A}:\\empty.txt"], set(), {"empty.txt"},
         lambda m: {p: d for p, d in m.items() if p != "empty.txt"}),
        ("move", ["mv", "{A}:\\sub\\b.bin", "{A}:\\moved.bin"], set(), {"sub/b.bin", "moved.bin"},
         lambda m: dict({p: d for p, d in m.items() if p != "sub/b.bin"}, **{"moved.bin": m["sub/b.bin"]})),
        ("mkdir", ["mkdir", "{A}:\\newdir"], {"newdir/"}, set(), lambda m: dict(m, **{"newdir/": None})),
        ("rename-dir", ["mv", "{A}:\\sub\\deeper", "{A}:\\sub\\renamed"], set(),
         {"sub/deeper/", "sub/deeper/c.txt", "sub/renamed/", "sub/renamed/c.txt"},
         lambda m: rename_dir(m, "sub/deeper/", "sub/renamed/")),
        ("rmdir", ["rmdir", "{A}:\\newdir"], set(), {"newdir/"},
         lambda m: {p: d for p, d in m.items() if p != "newdir/"}),
    ]
