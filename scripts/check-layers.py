#!/usr/bin/env python3
"""Checks that every source includes only headers of the areas its own area may use.

The areas and their allowed edges are listed in cmake/Layers.txt, one folder per area. Every
.h/.cpp/.c file under Client/, Shared/, Platform/, Launcher/ and tools/ must belong to an area;
each quoted include that names a file of the tree must belong to the same area or to one the
list allows, and every allowed edge must be used by at least one include (an edge nothing uses
is a door left open). The files named on the "no-windows-h" lines must not reach <windows.h>
through any project header.
Test files, which the test programs compile in batches, keep their code after the includes in
their own namespace (namespace CALYXO_TEST_FILE { ... }) and include nothing below it.
Prints one line per fault (file:line: what is wrong) and exits 1 when there is any.
Usage: check-layers.py [tree-root]
"""
import fnmatch
import os
import re
import sys

SOURCE_FOLDERS = ("Client", "Shared", "Platform", "Launcher", "tools")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def split_patterns(text):
    return [p.strip() for p in text.split(",") if p.strip()]


def read_layers(path):
    areas = {}        # name -> (patterns, allowed set, line number)
    order = []
    no_windows = []
    faults = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, rest = line.partition(" ")
            if name == "no-windows-h":
                no_windows += split_patterns(rest)
                continue
            patterns, colon, allowed = rest.partition(":")
            if not colon:
                faults.append(f"{path}:{number}: an area line needs ':' before its allowed areas")
                continue
            if name in areas:
                faults.append(f"{path}:{number}: area {name} is listed twice")
            folders = split_patterns(patterns)
            if len(folders) != 1 or not folders[0].endswith("/"):
                faults.append(f"{path}:{number}: area {name} must name exactly one folder (ending in '/')")
            areas[name] = (split_patterns(patterns), set(allowed.split()), number)
            order.append(name)
    for name in order:
        patterns, allowed, number = areas[name]
        for other in sorted(allowed):
            if other not in areas:
                faults.append(f"{path}:{number}: area {name} allows unknown area {other}")
            elif order.index(other) > order.index(name):
                faults.append(f"{path}:{number}: area {name} allows {other}, which is listed above it")
    return areas, no_windows, faults


def matches(pattern, rel):
    if pattern.endswith("/"):
        return rel.startswith(pattern)
    return fnmatch.fnmatchcase(rel, pattern)


def specificity(pattern):
    # A file glob beats any folder; among folders the longer (deeper) one wins.
    return (0 if pattern.endswith("/") else 1, len(pattern))


def area_of(areas, rel):
    best = None
    for name, (patterns, _, _) in areas.items():
        for p in patterns:
            if matches(p, rel):
                key = specificity(p)
                if best is None or key > best[0]:
                    best = (key, name)
    return best[1] if best else None


def resolve(root, including, target):
    """Tree-relative path of a quoted include, or None when it is not a file of the tree."""
    here = os.path.dirname(including)
    for candidate in (os.path.join(here, target), target):
        norm = os.path.normpath(candidate).replace(os.sep, "/")
        if not norm.startswith("..") and os.path.isfile(os.path.join(root, norm)):
            return norm
    return None


def scan(root):
    files = []
    for top in SOURCE_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                if n.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/"))
    includes = {}
    for rel in sorted(files):
        found = []
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    found.append((number, m.group(1), m.group(2).strip()))
        includes[rel] = found
    return includes


def reaches_windows(root, rel, includes, memo, stack=()):
    """The include chain from rel to <windows.h>, or None."""
    if rel in memo:
        return memo[rel]
    memo[rel] = None  # cycles end here
    for _, kind, target in includes.get(rel, ()):
        if kind == "<" and target.lower() == "windows.h":
            memo[rel] = [rel, "<windows.h>"]
            return memo[rel]
        if kind == '"':
            dep = resolve(root, rel, target)
            if dep and dep in includes:
                chain = reaches_windows(root, dep, includes, memo)
                if chain:
                    memo[rel] = [rel] + chain
                    return memo[rel]
    return None


TEST_MACRO = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST)\(")
# Test folders whose files are support code or programs of their own, not batched test files.
UNBATCHED_TESTS = ("tests/Support/", "tests/Bench/", "tests/Launcher/Stub/", "tests/Harness/PlantedFault/")


def test_file_faults(root):
    """Test files whose code is not in their own namespace, or that include below it."""
    faults = []
    for folder, _, names in os.walk(os.path.join(root, "tests")):
        for name in sorted(names):
            if not name.endswith(".cpp"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            if rel.startswith(UNBATCHED_TESTS):
                continue
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            if not any(TEST_MACRO.match(line) for line in lines):
                continue
            opened = [i for i, line in enumerate(lines) if line.startswith("namespace CALYXO_TEST_FILE {")]
            if len(opened) != 1 or not any(line.startswith("}  // namespace CALYXO_TEST_FILE") for line in lines):
                faults.append(f"{rel}:1: a test file keeps its code in namespace CALYXO_TEST_FILE {{ ... }}")
                continue
            for number, line in enumerate(lines[opened[0]:], opened[0] + 1):
                if INCLUDE.match(line):
                    faults.append(f"{rel}:{number}: an include below namespace CALYXO_TEST_FILE")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers = os.path.join(root, "cmake", "Layers.txt")
    areas, no_windows, faults = read_layers(layers)
    includes = scan(root)
    used = set()
    for rel, found in includes.items():
        own = area_of(areas, rel)
        if own is None:
            faults.append(f"{rel}:1: belongs to no area of cmake/Layers.txt")
            continue
        allowed = areas[own][1]
        for number, kind, target in found:
            if kind != '"':
                continue
            dep = resolve(root, rel, target)
            if dep is None:
                continue
            other = area_of(areas, dep)
            if other is None or other == own:
                continue
            if other in allowed:
                used.add((own, other))
                continue
            faults.append(f"{rel}:{number}: area {own} may not include {target} (area {other})")
    for name, (_, allowed, number) in areas.items():
        for other in sorted(allowed - {o for a, o in used if a == name}):
            if other in areas:
                faults.append(f"{layers}:{number}: area {name} allows {other}, but no include uses that edge")
    memo = {}
    for rel in includes:
        if any(matches(p, rel) for p in no_windows):
            chain = reaches_windows(root, rel, includes, memo)
            if chain:
                faults.append(f"{rel}:1: a platform-free reader reaches <windows.h>: {' -> '.join(chain)}")
    faults += test_file_faults(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layer check: {len(faults)} fault(s); the allowed edges are in cmake/Layers.txt", file=sys.stderr)
        return 1
    print(f"layer check: {len(includes)} sources keep to cmake/Layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
