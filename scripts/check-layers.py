#!/usr/bin/env python3
"""Fails when code includes or links a layer above its own.

Each folder of src/ sits on one level of LAYERS. A folder's files may include
its own folder's headers and those of any lower level, never of its own level
or a higher one: folders on one level stay independent of each other, so no
include cycle can form. src/main.cpp is the level "main". The same holds for
the brevanto_* libraries a folder's CMakeLists.txt links.

tests/, bench/ and tools/ stand above all of src/: they may include any folder
of src/, tools/ (the demonstration scenes) and, by bare name, their own folder's
files and tests/support's; src/ includes nothing of theirs.

A folder of src/ missing from LAYERS fails the check: place it there (and in
README's Layout section) when adding it.

Each measurement has one home, src/measure/NAME/, with its run, its command
and its window side by side. Those parts sit on three levels: a file whose
name ends in one of MEASUREMENT_PARTS belongs to that level (the command to
cli, the window to ui), every other file of the folder to measure. The parts
join the libraries of their levels (cmake/Measurements.cmake), so the rule
above holds for them as for any folder.

Usage: scripts/check-layers.py [TOP]   (TOP: the checkout, by default this
script's parent folder). Exit status 0 clean, 1 with one line per violation.
"""

import re
import sys
from pathlib import Path

# Lowest first; README's Layout gives the same order. Generic signal maths
# (dsp) depends on nothing of ours, so every layer may use it.
LAYERS = [
    ["dsp"],
    ["engine"],
    ["audio", "files"],
    ["graph"],
    ["report"],
    ["measure", "app", "store"],
    ["ui", "cli"],
    ["main"],
]

# The level of a measurement's part by how its file's name ends.
MEASUREMENT_PARTS = {"Command": "cli", "Window": "ui", "Pictures": "ui"}

# What tests/, bench/ and tools/ may include by folder besides src/'s.
OUTSIDE_SRC_INCLUDES = {"tools"}

CPP_SUFFIXES = {".cpp", ".h", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LINKS = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
LIBRARY = re.compile(r"add_library\s*\(\s*(brevanto_\w+)")

LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}


def layer_order():
    return " < ".join(", ".join(folders) for folders in LAYERS)


def why_not(folder, used):
    """Why folder may not use the folder used."""
    if used not in LEVEL:
        return f"src/{used} is not in LAYERS of scripts/check-layers.py"
    if LEVEL[used] == LEVEL[folder]:
        return f"{used} shares {folder}'s level, and folders on one level stay independent"
    return f"{used} is above {folder}"


def measurement_part(name):
    """The level of a file in a measurement's folder: by its name's ending."""
    stem = name.split(".")[0]
    for ending, level in MEASUREMENT_PARTS.items():
        if stem.endswith(ending):
            return level
    return "measure"


def folder_of(parts):
    """The layer of a path inside src/, given as its parts: its first folder,
    or for a file of a measurement's folder the level of that part."""
    if parts[0] == "measure" and len(parts) == 3:
        return measurement_part(parts[2])
    return parts[0]


def src_folder(path, top):
    """The layer a file under src/ belongs to, or main."""
    parts = path.relative_to(top / "src").parts
    return folder_of(parts) if len(parts) > 1 else "main"


def generated(name):
    """Qt's moc output, which lands in the build folder."""
    return name.endswith(".moc") or name.startswith("moc_")


def cpp_files(root):
    return sorted(p for p in root.rglob("*") if p.suffix in CPP_SUFFIXES and p.is_file())


def includes(path):
    """(line number, bracket, included name) for each #include of a file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def check_src(top, known_src, problems):
    """Includes from src/: by folder, to the same or a lower level."""
    src = top / "src"
    unplaced = set()
    for path in cpp_files(src):
        folder = src_folder(path, top)
        where = path.relative_to(top)
        if folder not in LEVEL:
            unplaced.add(folder)
            continue
        for number, bracket, name in includes(path):
            head = folder_of(name.split("/"))
            if "/" not in name:
                if bracket == '"' and not generated(name) and not (path.parent / name).is_file():
                    problems.append(f"{where}:{number}: \"{name}\" is not beside it; include it by its folder")
                continue
            if head in ("tests", "bench", "tools", ".."):
                problems.append(f"{where}:{number}: src/ includes \"{name}\", which is outside src/")
            elif head in known_src and head != folder and (head not in LEVEL or LEVEL[head] >= LEVEL[folder]):
                problems.append(f"{where}:{number}: {folder} includes {name}, but {why_not(folder, head)}")
    for folder in sorted(unplaced):
        problems.append(f"src/{folder}: not in LAYERS of scripts/check-layers.py; place it there and in README's Layout")


def check_outside_src(top, known_src, problems):
    """Includes from tests/, bench/, tools/: src/, tools/ and bare support headers."""
    support = top / "tests" / "support"
    for tree in ("tests", "bench", "tools"):
        for path in cpp_files(top / tree):
            where = path.relative_to(top)
            for number, bracket, name in includes(path):
                if bracket == "<":
                    # System headers; ours are always included with quotes.
                    if name.split("/")[0] in known_src:
                        problems.append(f"{where}:{number}: <{name}> is ours; include it with quotes")
                    continue
                if "/" not in name:
                    if not (generated(name) or (path.parent / name).is_file() or (support / name).is_file()):
                        problems.append(f"{where}:{number}: \"{name}\" is neither beside it nor in tests/support")
                    continue
                head = name.split("/")[0]
                if head not in known_src and head not in OUTSIDE_SRC_INCLUDES:
                    problems.append(
                        f"{where}:{number}: \"{name}\": {tree}/ includes only src/'s folders, tools/ and tests/support"
                    )


def library_folders(top):
    """Which src/ folder defines each brevanto_* library."""
    owners = {}
    for cmake in sorted((top / "src").rglob("CMakeLists.txt")):
        for name in LIBRARY.findall(cmake.read_text(encoding="utf-8")):
            owners[name] = src_folder(cmake, top)
    return owners


def check_links(top, problems):
    """Links from src/'s CMakeLists.txt files: the same level rule as includes."""
    owners = library_folders(top)
    for cmake in sorted((top / "src").rglob("CMakeLists.txt")):
        folder = src_folder(cmake, top)
        if folder not in LEVEL:
            continue  # named once already by its C++ files
        text = cmake.read_text(encoding="utf-8")
        for args in LINKS.findall(text):
            for library in re.findall(r"\bbrevanto_\w+", args):
                target = owners.get(library)
                if target and target != folder and (target not in LEVEL or LEVEL[target] >= LEVEL[folder]):
                    problems.append(
                        f"{cmake.relative_to(top)}: {folder} links {library}, but {why_not(folder, target)}"
                    )


def main():
    top = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
    if not (top / "src").is_dir():
        print(f"check-layers: no src/ folder in {top}", file=sys.stderr)
        return 2
    known_src = {p.name for p in (top / "src").iterdir() if p.is_dir()} | (set(LEVEL) - {"main"})
    problems = []
    check_src(top, known_src, problems)
    check_outside_src(top, known_src, problems)
    check_links(top, problems)
    for line in problems:
        print(line, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} violation(s) of the order {layer_order()}", file=sys.stderr)
        return 1
    print(f"check-layers: clean ({layer_order()})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
