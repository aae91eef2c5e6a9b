#!/usr/bin/env python3
"""Rejects an #include that crosses a layer the build forbids.

Each module (a folder of the tree) may include its own files and those of the modules it may use,
directly or through a module it may use. A quoted include is looked up beside the including file,
then from the top of the tree, then in the folders the build puts on the include path (every
library's folder); system (<...>) includes are not ours and are skipped.

Usage: scripts/check-includes.py [ROOT]   (exit status 1 and one line per crossing when any)
"""
import os
import re
import sys

# Module -> the modules it may use directly. Longest folder prefix wins; a folder not listed
# belongs to the nearest listed parent.
MODULES = {
    "support": [],
    "platform": ["support"],
    "platform/qt": ["platform"],
    "platform/dbus": ["platform"],
    "vcdbuild": ["platform"],
    "vcdbuild/tools": ["vcdbuild"],
    "engines": ["vcdbuild", "platform"],
    "burner/writers": ["engines"],
    "burner/app": ["burner/writers"],
    "burner/app/qt": ["burner/app", "skin", "controls", "platform/dbus"],
    "burner/tools": ["burner/app", "platform/qt", "platform/dbus"],
    "skin": ["platform/qt"],
    "controls": ["platform/qt"],
    "launcher": ["controls", "skin"],
    "bench": ["vcdbuild"],
    # The build's icon renderer: Qt alone.
    "data": [],
    # Shared test helpers (tests/*.h): what they print or set up may come from any library below
    # the windows. A test folder may include them without gaining their reach.
    "tests": ["burner/writers"],
    # Each test folder: what it tests, plus the shared helpers.
    # Its file tests make their files in a private temporary folder of the platform's.
    "tests/support": ["support", "platform", "tests"],
    "tests/platform": ["platform/qt", "platform/dbus", "tests"],
    "tests/vcdbuild": ["vcdbuild", "tests"],
    # The engines are tested as the writers drive them.
    "tests/engines": ["burner/writers", "tests"],
    "tests/writers": ["burner/writers", "tests"],
    "tests/burner": ["burner/app", "tests"],
    "tests/burner_qt": ["burner/app/qt", "tests"],
    "tests/skin": ["skin", "tests"],
    "tests/controls": ["controls", "tests"],
    "tests/launcher": ["launcher", "tests"],
    # Every window of both programs at once.
    "tests/windows": ["burner/app/qt", "launcher", "tests"],
    # The whole job as a user runs it, and the images checked with the builder tests' readers.
    "tests/e2e": ["burner/app", "tests"],
    "tests/corpus": ["burner/app", "tests/vcdbuild", "tests"],
    "tests/fuzz": ["engines", "tests"],
    # The installed tree and the package, with the names the programs give the desktop.
    "tests/package": ["platform", "tests"],
    # The translation files, the translation of the logic's texts and the programs in a language.
    "tests/l10n": ["platform/qt", "tests"],
}

# Folders whose headers the build puts on the include path, so that a bare name finds them.
BARE_ROOTS = ["vcdbuild", "tests", "tests/vcdbuild"]

SKIP_DIRS = {".git", "build", "tests/fixtures", "tests/acceptance"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(rel):
    folder = os.path.dirname(rel)
    while True:
        if folder in MODULES:
            return folder
        if not folder:
            return None
        folder = os.path.dirname(folder)


# Modules whose own reach is not passed on to the modules that use them.
NOT_PASSED_ON = {"tests"}


def allowed_from(module):
    seen, todo = {module}, [module]
    while todo:
        current = todo.pop()
        if current != module and current in NOT_PASSED_ON:
            continue
        for dep in MODULES[current]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def resolve(root, rel, target):
    here = os.path.normpath(os.path.join(os.path.dirname(rel), target))
    candidates = [here, os.path.normpath(target)]
    candidates += [os.path.normpath(os.path.join(base, target)) for base in BARE_ROOTS]
    # Every library folder is on the include path of what links it: a bare name may reach any.
    candidates += [os.path.normpath(os.path.join(m, target)) for m in sorted(MODULES)]
    for c in candidates:
        if not c.startswith("..") and os.path.isfile(os.path.join(root, c)):
            return c
    return None


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        rel_folder = "" if rel_folder == "." else rel_folder
        dirs[:] = sorted(d for d in dirs
                         if os.path.join(rel_folder, d) not in SKIP_DIRS
                         and not d.startswith("build"))
        for f in sorted(files):
            if f.endswith(SOURCE_EXT):
                yield os.path.join(rel_folder, f)


def check(root):
    closure = {m: allowed_from(m) for m in MODULES}
    problems = []
    for rel in sources(root):
        module = module_of(rel)
        if module is None:
            problems.append(f"{rel}: in no module of the layering")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None:
                    # Generated or outside the tree: the compiler reports it if it is missing.
                    continue
                used = module_of(target)
                if used is None or used not in closure[module]:
                    problems.append(f"{rel}:{number}: {module} -> {used} "
                                    f"(#include \"{m.group(1)}\") is not allowed")
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for p in problems:
        print(p, flush=True)
    if problems:
        print(f"{len(problems)} include(s) cross a forbidden edge", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
