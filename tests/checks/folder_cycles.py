#!/usr/bin/env python3
"""Fails when the folders of the product include each other in a circle.

Reads the `#include "..."` lines of every source file below the given top folders (paths
relative to the root): a file in folder A that includes "B/x.h" makes A use B. Folders that use
each other, directly or through others, are reported with the lines that close the circle, and
the exit status is 1; without circles it is 0.

    folder_cycles.py ROOT FOLDER...
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = {".h", ".cpp", ".in"}


def folder_uses(root, tops):
    """{folder: {used folder: "file:line" of the first include that shows it}}."""
    uses = {}
    for top in tops:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            folder = source.parent.relative_to(root).as_posix()
            text = source.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                used = match.group(1).rsplit("/", 1)[0]
                if used != folder:
                    where = f"{source.relative_to(root).as_posix()}:{number}"
                    uses.setdefault(folder, {}).setdefault(used, where)
    return uses


def circles(uses):
    """The groups of folders that reach one another (Tarjan's strongly connected components),
    each with more than one folder, sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(folder):
        index[folder] = low[folder] = len(index)
        stack.append(folder)
        on_stack.add(folder)
        for used in uses.get(folder, {}):
            if used not in index:
                visit(used)
                low[folder] = min(low[folder], low[used])
            elif used in on_stack:
                low[folder] = min(low[folder], index[used])
        if low[folder] == index[folder]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == folder:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for folder in sorted(uses):
        if folder not in index:
            visit(folder)
    return sorted(groups)


def describe(group, uses):
    """The uses inside one group, one line each, with the include that shows it."""
    members = set(group)
    return [
        f"  {folder} -> {used} ({where})"
        for folder in group
        for used, where in sorted(uses.get(folder, {}).items())
        if used in members
    ]


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = Path(argv[1])
    uses = folder_uses(root, argv[2:])
    groups = circles(uses)
    for group in groups:
        print("Folders that include each other: " + ", ".join(group))
        print("\n".join(describe(group, uses)))
    if groups:
        return 1
    print(f"{len(uses)} folders, no circle among their includes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
