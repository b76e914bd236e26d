#!/usr/bin/env python3
"""Checks the manual page against the program: every option --help lists, and no other, appears in
the page's OPTIONS section in the same order, with the same argument and the same text, as groff
sets it; groff reads the page without a warning and the NAME line is one `apropos` can index.

    packaging/check_man_page.py REDLINE PAGE     (PAGE: redline.6 or redline.6.gz)
"""
import gzip
import re
import subprocess
import sys


def help_options(program):
    """[(names and argument, description)] of `program --help`, in order."""
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    entries = []
    for line in text.splitlines():
        if re.match(r"^  -", line):
            left, _, desc = line[2:].partition("  ")
            entries.append([left, desc])
        elif entries and re.match(r"^ {3,}\S", line) and not entries[-1][1].strip():
            entries[-1][1] = line  # the left column was too long: the description is on its own line
    return [(norm(left, tag=True), norm(desc)) for left, desc in entries]


def norm(s, tag=False):
    # Dashes groff may set as minus signs or hyphens read as ASCII; runs of blanks, and in a tag the
    # spacing after the commas between an option's names, do not count.
    s = s.replace("\u2212", "-").replace("\u2010", "-")
    if tag:
        s = re.sub(r",\s*", ",", s)
    return " ".join(s.split())


def groff(source, *args):
    return subprocess.run(["groff", "-man", "-Tutf8", *args], input=source, capture_output=True, text=True)


def page_options(source):
    """[(tag, description)] of the OPTIONS section as groff sets it (one line per paragraph)."""
    out = groff(source, "-rLL=2000n", "-P-cbou")
    if out.returncode != 0:
        raise SystemExit(f"groff failed: {out.stderr}")
    lines = out.stdout.splitlines()
    try:
        start = lines.index("OPTIONS") + 1
    except ValueError:
        raise SystemExit("the page has no OPTIONS section")
    end = next((i for i in range(start, len(lines)) if re.match(r"^[A-Z]", lines[i])), len(lines))
    entries = []
    section = lines[start:end]
    for i, line in enumerate(section):
        tag = re.match(r"^ {7}(\S.*)$", line)
        body = re.match(r"^ {14}(\S.*)$", line)
        if tag:
            # Lines are not broken (a very long line length), so a tag whose description is not on
            # the next line was narrower than the indent and shares its line with the description.
            follows = i + 1 < len(section) and re.match(r"^ {14}\S", section[i + 1])
            text = tag.group(1)
            entries.append([text, ""] if follows else [text[:7], text[7:]])
        elif body and entries:
            entries[-1][1] += " " + body.group(1)
    return [(norm(t, tag=True), norm(d)) for t, d in entries]


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, page = argv[1], argv[2]
    with (gzip.open(page, "rt") if page.endswith(".gz") else open(page)) as f:
        source = f.read()
    problems = []

    want, got = help_options(program), page_options(source)
    if not want:
        problems.append("--help lists no options")
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else None
        g = got[i] if i < len(got) else None
        if w != g:
            problems.append(f"option {i + 1}: --help says {w}, the page says {g}")
            break

    warnings = groff(source, "-ww", "-z").stderr.strip()
    if warnings:
        problems.append("groff warns: " + warnings)
    whatis = subprocess.run(["lexgrog", page], capture_output=True, text=True)
    if whatis.returncode != 0 or '"redline - ' not in whatis.stdout:
        problems.append("the NAME line cannot be indexed: " + (whatis.stdout + whatis.stderr).strip())

    if problems:
        print("manual page and --help disagree or the page is broken:", *problems, sep="\n  ", file=sys.stderr)
        return 1
    print(f"manual page: {len(got)} options, the same as --help")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
