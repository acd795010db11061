"""`cmake --install` into a fresh prefix: every file lands where the desktop
looks for it, the menu entry and the AppStream metadata pass their
validators, and the names that tie them together agree."""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import expect  # noqa: E402

APP_ID = "dev.orvane.Orvane"
SIZES = (16, 24, 32, 48, 64, 128, 256)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--version", required=True)
    args = ap.parse_args()

    prefix = os.path.join(os.path.abspath(args.build), "install-test", "prefix")
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    print(subprocess.run(["find", prefix], capture_output=True, text=True, check=True).stdout)

    program = os.path.join(prefix, "bin", "orvane")
    entry = os.path.join(prefix, "share", "applications", f"{APP_ID}.desktop")
    metainfo = os.path.join(prefix, "share", "metainfo", f"{APP_ID}.metainfo.xml")
    icons = os.path.join(prefix, "share", "icons", "hicolor")
    expect(os.access(program, os.X_OK), "no executable bin/orvane")
    expect(os.path.isfile(os.path.join(icons, "scalable", "apps", f"{APP_ID}.svg")), "no scalable icon")
    for size in SIZES:
        png = os.path.join(icons, f"{size}x{size}", "apps", f"{APP_ID}.png")
        expect(os.path.isfile(png), f"no {size}x{size} icon")
        got = subprocess.run(["identify", "-format", "%wx%h", png], capture_output=True, text=True,
                             check=True).stdout
        expect(got == f"{size}x{size}", f"the {size}x{size} icon is {got}")

    # The validators: errors and warnings fail, hints pass (two main categories
    # are asked for on purpose: the program is both).
    v = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    print(v.stdout + v.stderr)
    expect(v.returncode == 0 and not re.search(r": (error|warning): ", v.stdout + v.stderr), "desktop-file-validate")
    v = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
    print(v.stdout + v.stderr)
    expect(v.returncode == 0, "appstreamcli validate")

    # The entry starts the installed program by its path and names the icon;
    # the metadata launches that entry and carries this version.
    text = read(entry)
    expect(f"\nExec={program}\n" in text, f"the entry's Exec is not {program}")
    expect(f"\nIcon={APP_ID}\n" in text, "the entry names another icon")
    meta = read(metainfo)
    expect(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>' in meta, "launchable")
    expect(re.search(rf'<release version="{re.escape(args.version)}" date="\d{{4}}-\d\d-\d\d"', meta),
           f"no release {args.version}")
    print("installed files: ok")


if __name__ == "__main__":
    main()
