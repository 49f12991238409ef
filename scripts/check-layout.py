#!/usr/bin/env python3
"""Checks that the code's includes run downward only, and that the data rooms stay free of the
framework's GUI and audio modules.

Usage: check-layout.py SOURCE_DIR. Prints every offending include and exits 1 when there is one."""
import os
import re
import sys

# Which rooms each room may include (its own always), and which framework modules (None: any).
ROOMS = {
    "app": ({"results", "storage", "engine", "gui"}, None),
    "results": ({"storage", "engine"}, {"juce_core"}),
    "storage": (set(), {"juce_core", "juce_data_structures"}),
    "engine": (set(), None),
    "gui": (set(), None),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path, root):
    relative = os.path.relpath(path, root)
    first = relative.split(os.sep)[0]
    return first if first in ROOMS else None


def check_file(path, root, room):
    allowed_rooms, allowed_modules = ROOMS[room]
    problems = []

    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue

            delimiter, name = match.groups()
            where = f"{os.path.relpath(path, root)}:{number}: {line.strip()}"
            module = name.split("/")[0]

            if module.startswith("juce_"):
                if allowed_modules is not None and module not in allowed_modules:
                    problems.append(f"{where}: {room}/ may not use the framework's {module}")
                continue

            # A quoted name is looked up beside the file first, then from the source folder.
            candidates = [os.path.join(os.path.dirname(path), name), os.path.join(root, name)]
            if delimiter == '"':
                target = next((c for c in candidates if os.path.exists(c)), candidates[1])
            else:
                target = candidates[1] if os.path.exists(candidates[1]) else None

            target_room = room_of(os.path.normpath(target), root) if target else None

            if target_room is not None and target_room != room and target_room not in allowed_rooms:
                problems.append(f"{where}: {room}/ may not include {target_room}/")

    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)

    root = os.path.abspath(sys.argv[1])
    problems = []

    for room in ROOMS:
        for folder, _, files in os.walk(os.path.join(root, room)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    problems += check_file(os.path.join(folder, name), root, room)

    for p in problems:
        print(p)

    if problems:
        sys.exit(1)

    print("Includes run downward only.")


if __name__ == "__main__":
    main()
