#!/usr/bin/env python3
"""Builds the Debian package of a build folder (cpack -G DEB, into a scratch folder) and checks it
without installing it: its file list is exactly the installed layout (the program, every content
file, the documents, the menu entry, the icons, the metadata, the manual page), owned by root with
the usual modes; its one maintainer script is sound; its control fields name the game, the version, the games section and every run-time
dependency; and the files it unpacks validate as the desktop's tools read them.

    packaging/check_package.py BUILD_DIR SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

# Run-time dependencies the package must declare: the linked libraries (found by dpkg-shlibdeps)
# and what is only opened at run time or read from disk.
DEPENDS = [
    r"libbullet\S*",  # Bullet's dynamics, collision and math libraries
    r"libsdl2-2\.0-0",
    r"libopenal1",
    r"libsndfile1",
    r"libsqlite3-0",
    r"libzstd1",  # recorded runs are compressed
    r"libstb0",
    r"libstdc\+\+6",
    r"libc6",
    r"libgl1",  # opened by SDL
    r"libegl1",
    r"libgl1-mesa-dri",  # the drivers, software rendering included
    r"fonts-dejavu-core",  # the UI's fonts
]


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def cmake_cache(build, key):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(rf"^{re.escape(key)}:[A-Z]+=(.*)$", line.rstrip("\n"))
            if m:
                return m.group(1)
    return None


def expected_files(build, source):
    """Paths (from /) the package must hold, and nothing else."""
    files = {"usr/bin/redline", "usr/share/applications/redline.desktop", "usr/share/man/man6/redline.6.gz",
             "usr/share/doc/redline/README.md"}
    files.add(f"usr/share/metainfo/{cmake_cache(build, 'REDLINE_APP_ID')}.metainfo.xml")
    for root, _, names in os.walk(os.path.join(source, "content")):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), os.path.join(source, "content"))
            files.add(f"usr/share/redline/{rel}")
    for doc in glob.glob(os.path.join(source, "docs", "*.md")):
        files.add(f"usr/share/doc/redline/docs/{os.path.basename(doc)}")
    for icon in glob.glob(os.path.join(source, "packaging", "icons", "*", "redline.*")):
        size = os.path.basename(os.path.dirname(icon))
        files.add(f"usr/share/icons/hicolor/{size}/apps/{os.path.basename(icon)}")
    return files


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, source = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    problems = []
    with tempfile.TemporaryDirectory(prefix="redline-deb-") as out:
        made = run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if made.returncode != 0 or len(debs) != 1:
            print("cpack made no package:", made.stdout, made.stderr, sep="\n", file=sys.stderr)
            return 1
        deb = debs[0]

        # The control fields.
        fields = {}
        for name in ("Package", "Version", "Architecture", "Section", "Priority", "Maintainer", "Depends",
                     "Description", "Homepage"):
            fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
        arch = run("dpkg", "--print-architecture").stdout.strip()
        version = cmake_cache(build, "CMAKE_PROJECT_VERSION")
        for name, want in (("Package", "redline"), ("Version", version), ("Architecture", arch), ("Section", "games")):
            if fields[name] != want:
                problems.append(f"{name} is {fields[name]!r}, not {want!r}")
        if os.path.basename(deb) != f"redline_{version}_{arch}.deb":
            problems.append(f"the package is named {os.path.basename(deb)}")
        for name in ("Maintainer", "Description", "Homepage"):
            if not fields[name]:
                problems.append(f"no {name} field")
        declared = [d.strip().split(" ")[0] for d in re.split(r"[,|]", fields["Depends"])]
        for want in DEPENDS:
            if not any(re.fullmatch(want, d) for d in declared):
                problems.append(f"Depends does not name {want}: {fields['Depends']}")

        # The file list: every file exactly once, under /usr, owned by root, with the usual modes.
        listing = run("dpkg-deb", "--contents", deb).stdout.splitlines()
        got = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            path = path.removeprefix("./").rstrip("/")
            if not path:
                continue
            if owner != "root/root":
                problems.append(f"{path} is owned by {owner}")
            if path != "usr" and not path.startswith("usr/"):
                problems.append(f"{path} lies outside /usr")
            if mode.startswith("-"):
                got[path] = mode
        want = expected_files(build, source)
        problems += [f"missing from the package: /{p}" for p in sorted(want - got.keys())]
        problems += [f"not expected in the package: /{p}" for p in sorted(got.keys() - want)]
        for path, mode in got.items():
            expect = "-rwxr-xr-x" if path == "usr/bin/redline" else "-rw-r--r--"
            if mode != expect:
                problems.append(f"/{path} has mode {mode}, not {expect}")

        # The maintainer scripts: only the one that clears man-db's copy of the page on removal.
        control = os.path.join(out, "control")
        run("dpkg-deb", "--control", deb, control, check=True)
        scripts = sorted(f for f in os.listdir(control) if f in ("preinst", "postinst", "prerm", "postrm"))
        if scripts != ["postrm"]:
            problems.append(f"maintainer scripts {scripts}, not ['postrm']")
        else:
            postrm = os.path.join(control, "postrm")
            mode = os.stat(postrm).st_mode & 0o777
            if mode != 0o755:
                problems.append(f"postrm has mode {mode:o}, not 755")
            if run("sh", "-n", postrm).returncode != 0:
                problems.append("postrm is not a valid shell script")

        # What the desktop reads, as unpacked from the package.
        root = os.path.join(out, "root")
        run("dpkg-deb", "-x", deb, root, check=True)
        desktop = run("desktop-file-validate", os.path.join(root, "usr/share/applications/redline.desktop"))
        if desktop.returncode != 0:
            problems.append("the menu entry does not validate: " + desktop.stdout + desktop.stderr)
        tree = run("appstreamcli", "validate-tree", "--no-net", os.path.join(root, "usr"))
        if tree.returncode != 0:
            problems.append("the metadata does not validate: " + tree.stdout + tree.stderr)

    if problems:
        print(f"{os.path.basename(deb)}:", *problems, sep="\n  ", file=sys.stderr)
        return 1
    print(f"{os.path.basename(deb)}: {len(got)} files as installed; depends on {fields['Depends']}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
