#!/usr/bin/env python3
"""Every source file of the tree is named by the build.

The build lists its sources instead of collecting them by pattern, so a file
added beside the others (or brought in by a merge) is compiled only once a
CMakeLists.txt names it. This check finds the files none names: a .cpp, .cc
or .c file is named when its name without the suffix stands as a word of its
own in a CMakeLists.txt or *.cmake file of its folder or of a folder above
it (a list entry "RackdLifeCycleTest", a source "tests/Foo.cpp", a loop over
names that builds "${t}.cpp"). A name that stands only in a comment counts
too: the check finds forgotten files, it does not prove a file is built.

    tools/check-sources.py [--root DIR]
    tools/check-sources.py --self-test
"""

import os
import re
import sys

import rulescan

SUFFIXES = (".cpp", ".cc", ".c")


def source_files(root):
    """Relative paths of the tree's compiled sources, build folders left out."""
    files = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if not d.startswith(".") and not (rel == "." and d.startswith("build")))
        files += [os.path.normpath(os.path.join(rel, f)) for f in sorted(filenames) if f.endswith(SUFFIXES)]
    return files


def cmake_texts(root, folder, cache):
    """The text of the CMake files of one folder (CMakeLists.txt, *.cmake)."""
    if folder not in cache:
        path = os.path.join(root, folder)
        texts = []
        for f in sorted(os.listdir(path)):
            if f == "CMakeLists.txt" or f.endswith(".cmake"):
                with open(os.path.join(path, f), encoding="utf-8") as fh:
                    texts.append(fh.read())
        cache[folder] = "\n".join(texts)
    return cache[folder]


def folders_above(rel):
    """The file's folder and every folder above it, up to the root ("")."""
    folder = os.path.dirname(rel)
    out = [folder]
    while folder:
        folder = os.path.dirname(folder)
        out.append(folder)
    return out


def unnamed(root):
    """The source files that no CMake file of their folder or above names."""
    cache = {}
    missing = []
    for rel in source_files(root):
        stem = os.path.splitext(os.path.basename(rel))[0]
        word = re.compile(r"(?<![A-Za-z0-9_])" + re.escape(stem) + r"(?![A-Za-z0-9_])")
        if not any(word.search(cmake_texts(root, f, cache)) for f in folders_above(rel)):
            missing.append(rel)
    return missing


def run(root):
    missing = unnamed(root)
    for rel in missing:
        print(f"{rel}: no CMakeLists.txt names it: list it with its target's sources or tests")
    print(f"check-sources: {len(missing)} source file(s) the build does not name")
    return 1 if missing else 0


def self_test():
    """Plants a tree whose build names its files in each way the tree does,
    then a file of each kind that nothing names."""
    clean = {
        "CMakeLists.txt": "add_subdirectory(lib)\n",
        "lib/CMakeLists.txt": ("add_library(lib STATIC\n  bus/Gpio.cpp\n  Main.cpp\n)\n"
                               "set(lib_tests\n  GpioTest\n)\nforeach(t IN LISTS lib_tests)\n"
                               "  unit_add_test(lib_${t} SOURCES tests/${t}.cpp)\nendforeach()\n"),
        "lib/bus/Gpio.cpp": "", "lib/Main.cpp": "", "lib/tests/GpioTest.cpp": "",
        "lib/pages/tests/CMakeLists.txt": "include(PagesTests.cmake)\n",
        "lib/pages/tests/PagesTests.cmake": "menu_add_test(PageTest SOURCES PageTest.cpp)\n",
        "lib/pages/tests/PageTest.cpp": "",
        "lib/tests/Helper.h": "", "build-x/Generated.cpp": "",
    }
    cases = {
        "clean": ({}, []),
        "test beside listed tests": ({"lib/tests/GpioEdgeTest.cpp": ""}, ["lib/tests/GpioEdgeTest.cpp"]),
        "source in a listed folder": ({"lib/bus/Spi.cpp": ""}, ["lib/bus/Spi.cpp"]),
        "name as part of a longer word": ({"lib/bus/Gpi.cpp": ""}, ["lib/bus/Gpi.cpp"]),
        "named only in another branch": ({"other/CMakeLists.txt": "add_library(o Spi.cpp)\n", "lib/Spi.cpp": ""},
                                         ["lib/Spi.cpp"]),
        "c source": ({"lib/shim.c": ""}, ["lib/shim.c"]),
    }
    failures = 0
    for name, (extra, expected) in cases.items():
        with rulescan.planted_tree({**clean, **extra}, "check-sources-") as tree:
            found = unnamed(tree)
            failures += rulescan.report_case(name, found == expected, found)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(rulescan.main(__doc__, run, self_test))
