#!/usr/bin/python3
"""Keeps the source tree's floors true: an #include "..." may point to a module on its own floor or
below, never up, and the modules' includes form no cycle.

    check_floors.py SRC_DIR      checks the tree; prints each fault and exits 1 when there is one
    check_floors.py --self-test  plants an upward include and a cycle in a scratch tree and checks
                                 that both are caught (and that a clean tree passes)

A module is a folder with a CMakeLists.txt; a file belongs to the deepest such folder above it. The
floors go by the first folder under src/, lowest first. A folder that is on no floor is a fault too,
so that a new one is placed on purpose.
"""

import os
import re
import sys
import tempfile

FLOORS = [
    ("bottom", ["common", "hash", "json", "zip", "geometry", "l10n", "logging", "platform"]),
    ("model", ["document", "jobs"]),
    ("engines", ["raster-core", "color-core", "text", "vector", "audio", "compositor", "gpu", "canvas",
                 "models", "ml", "ui"]),
    ("domain", ["tavel_app"]),
    ("top", ["shell", "muxling", "app"]),
]
FLOOR_OF = {folder: (level, name) for level, (name, folders) in enumerate(FLOORS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def module_folders(src):
    found = set()
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" in files and folder != src:
            found.add(os.path.relpath(folder, src))
    return found


def module_of(path, modules):
    """The deepest module folder that holds the path (a path relative to src), or None."""
    parts = path.split("/")
    for end in range(len(parts), 0, -1):
        candidate = "/".join(parts[:end])
        if candidate in modules:
            return candidate
    return None


def check(src):
    src = os.path.abspath(src)
    modules = module_folders(src)
    faults = []
    edges = {}
    for folder, dirs, files in os.walk(src):
        dirs[:] = [d for d in dirs if d != "testdata"]
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            here = module_of(rel, modules)
            if here is None:
                continue
            top = rel.split("/")[0]
            if top not in FLOOR_OF:
                faults.append(f"{rel}: src/{top}/ is on no floor")
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    to = module_of(os.path.dirname(target), modules)
                    if to is None or to == here:
                        continue
                    to_top = to.split("/")[0]
                    if to_top not in FLOOR_OF:
                        continue
                    (from_level, from_floor), (to_level, to_floor) = FLOOR_OF[top], FLOOR_OF[to_top]
                    if to_level > from_level:
                        faults.append(f"{rel}:{number}: includes {target}, a floor up "
                                      f"({from_floor} -> {to_floor})")
                    edges.setdefault(here, {}).setdefault(to, f"{rel}:{number}")
    faults.extend(cycles(edges))
    return faults


def cycles(edges):
    """One fault per strongly connected group of two or more modules (Tarjan's algorithm)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        # Iterative, so that a long chain of modules cannot exhaust Python's recursion limit.
        work = [(node, iter(sorted(edges.get(node, {}))))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[current] = min(low[current], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == current:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    faults = []
    for group in groups:
        members = set(group)
        where = [f"{a} -> {b} ({edges[a][b]})" for a in group for b in sorted(edges.get(a, {})) if b in members]
        faults.append("include cycle: " + "; ".join(where))
    return faults


def self_test():
    def tree(files):
        root = tempfile.mkdtemp(prefix="floors-")
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        return root

    base = {
        "common/CMakeLists.txt": "",
        "common/a.h": "#pragma once\n",
        "document/CMakeLists.txt": "",
        "document/doc.h": '#include "common/a.h"\n',
        "tavel_app/CMakeLists.txt": "",
        "tavel_app/media/error/CMakeLists.txt": "",
        "tavel_app/media/error/e.h": "#pragma once\n",
        "tavel_app/x.cpp": '#include "document/doc.h"\n#include "tavel_app/media/error/e.h"\n',
    }
    cases = [
        ("a clean tree", {}, []),
        ("an upward include", {"document/up.cpp": '#include "tavel_app/media/error/e.h"\n'},
         ["a floor up (model -> domain)"]),
        ("a cycle on one floor", {"jobs/CMakeLists.txt": "", "jobs/j.h": '#include "document/doc.h"\n',
                                  "document/d.cpp": '#include "jobs/j.h"\n'}, ["include cycle"]),
        ("a folder on no floor", {"newthing/CMakeLists.txt": "", "newthing/n.cpp": "\n"}, ["on no floor"]),
    ]
    failed = 0
    for label, extra, expected in cases:
        faults = check(tree({**base, **extra}))
        ok = len(faults) == len(expected) and all(e in f for e, f in zip(expected, faults))
        print(f"{'ok' if ok else 'FAILED'}: {label}" + ("" if ok else f": {faults}"))
        failed += not ok
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
