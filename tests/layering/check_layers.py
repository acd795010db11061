#!/usr/bin/env python3
"""Fails on an include under src/ that layers.txt does not allow, on a folder
without a row, and on Qt Quick in core. Usage: check_layers.py SRC LAYERS"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.M)
QUICK = re.compile(r'^\s*#\s*include\s+<(QtQuick/|QQuick)', re.M)


def read_table(path):
    rows, features = {}, set()
    for line in pathlib.Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        head, allowed = line.split(":", 1)
        name = head.split()[0]
        if "(feature)" in head:
            features.add(name)
        rows[name] = allowed.split()
    return {name: {f for a in allowed for f in (features if a == "features" else [a])}
            for name, allowed in rows.items()}


def main(src, layers):
    table = read_table(layers)
    faults = []
    for path in sorted(pathlib.Path(src).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parts[0]
        text = path.read_text(errors="replace")
        if folder not in table:
            faults.append(f"{path}: folder '{folder}' has no row in {layers}")
            continue
        for target in INCLUDE.findall(text):
            if target not in table[folder]:
                faults.append(f"{path}: {folder} may not include {target}/")
        if folder == "core" and QUICK.search(text):
            faults.append(f"{path}: core may not use Qt Quick")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
