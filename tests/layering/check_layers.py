#!/usr/bin/env python3
"""Fails on an include or a QML import under src/ that layers.txt does not
allow, on a folder without a row, and on Qt Quick in core.
Usage: check_layers.py SRC LAYERS"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.M)
QUICK = re.compile(r'^\s*#\s*include\s+<(QtQuick/|QQuick)', re.M)
IMPORT = re.compile(r'^\s*import\s+Orvane\.([A-Za-z]+)', re.M)


def read_table(path):
    """{folder: (folders its C++ may include, folders its QML may import)}"""
    rows, features = {}, set()
    for line in pathlib.Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        head, rest = line.split(":", 1)
        allowed, _, qml = rest.partition("| qml:")
        name = head.split()[0]
        if "(feature)" in head:
            features.add(name)
        rows[name] = (allowed.split(), qml.split())

    def expand(names):
        return {f for a in names for f in (features if a == "features" else [a])}
    return {name: (expand(cpp), expand(cpp) | expand(qml)) for name, (cpp, qml) in rows.items()}


def main(src, layers):
    table = read_table(layers)
    faults = []
    for path in sorted(pathlib.Path(src).rglob("*")):
        if path.suffix not in (".h", ".cpp", ".qml"):
            continue
        folder = path.relative_to(src).parts[0]
        text = path.read_text(errors="replace")
        if folder not in table:
            faults.append(f"{path}: folder '{folder}' has no row in {layers}")
            continue
        cpp, qml = table[folder]
        if path.suffix == ".qml":
            for module in IMPORT.findall(text):
                if module.lower() not in qml:
                    faults.append(f"{path}: {folder} may not import Orvane.{module}")
            continue
        for target in INCLUDE.findall(text):
            if target not in cpp:
                faults.append(f"{path}: {folder} may not include {target}/")
        if folder == "core" and QUICK.search(text):
            faults.append(f"{path}: core may not use Qt Quick")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
