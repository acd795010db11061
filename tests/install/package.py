"""The Debian package, made by CPack from the build tree into a folder of the
build tree: it holds the program, the entry, the icons and the metadata at
their paths, depends on the tools the program runs, and lintian finds no
error in it (its warnings are printed)."""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import expect  # noqa: E402

APP_ID = "dev.orvane.Orvane"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--version", required=True)
    args = ap.parse_args()

    out = os.path.join(os.path.abspath(args.build), "install-test", "package")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    subprocess.run(["cpack", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", out],
                   check=True, stdout=subprocess.DEVNULL)
    debs = glob.glob(os.path.join(out, "*.deb"))
    expect(len(debs) == 1, f"packages made: {debs}")
    deb = debs[0]
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()
    expect(os.path.basename(deb) == f"orvane_{args.version}_{arch}.deb", f"package name {deb}")

    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
    wanted = ["/usr/bin/orvane", f"/usr/share/applications/{APP_ID}.desktop",
              f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
              f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
              "/usr/share/doc/orvane/copyright", "/usr/share/doc/orvane/changelog.gz",
              "/usr/share/man/man1/orvane.1.gz"]
    wanted += [f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (16, 24, 32, 48, 64, 128, 256)]
    missing = [f for f in wanted if f not in files]
    expect(not missing, f"not in the package: {missing}\n{listing}")
    expect(re.search(r"^-rwxr-xr-x root/root .* \./usr/bin/orvane$", listing, re.M), "bin/orvane: mode or owner")

    fields = subprocess.run(["dpkg-deb", "-f", deb], capture_output=True, text=True, check=True).stdout
    print(fields)
    control = dict(re.findall(r"^([A-Za-z-]+): (.*)$", fields, re.M))
    expect(control.get("Version") == args.version, f"Version {control.get('Version')}")
    expect(control.get("Section") == "utils", f"Section {control.get('Section')}")
    depends = {d.strip().split()[0] for d in control.get("Depends", "").split(",")}
    # Named by hand: the tools the program runs; computed: the linked libraries.
    for name in ("lsof", "procps", "iproute2", "git", "libqt6quick6", "libqt6gui6", "libsecret-1-0", "libxcb-shape0"):
        expect(name in depends, f"Depends lacks {name}")
    # The entry inside the package starts /usr/bin/orvane.
    entry = subprocess.run(["sh", "-c", f"dpkg-deb --fsys-tarfile '{deb}' | tar -xOf - ./usr/share/applications/{APP_ID}.desktop"],
                           capture_output=True, text=True, check=True).stdout
    expect("\nExec=/usr/bin/orvane\n" in entry, f"the packaged entry:\n{entry}")

    lint = subprocess.run(["lintian", "--no-tag-display-limit", deb], capture_output=True, text=True)
    print("lintian:\n" + lint.stdout)
    errors = [line for line in lint.stdout.splitlines() if line.startswith("E: ")]
    expect(not errors and lint.returncode == 0, "lintian errors:\n" + "\n".join(errors) + lint.stderr)
    print("package: ok")


if __name__ == "__main__":
    main()
