"""What the tree checks (check-layers.py, check-house-rules.py) share: which
files are the tree's sources, which of them are test code, and the planted
trees their self-tests run on."""

import argparse
import contextlib
import os
import shutil
import tempfile

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Top-level folders that hold no product sources (build folders too: build*).
SKIP_DIRS = {".git", "build", "docs", "cmake"}
# Folders whose files are test code, wherever they stand.
TEST_PARTS = {"tests", "testing", "fuzz", "testkit"}


def scan(root):
    """Relative paths of the tree's source files, in a stable order."""
    files = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if not d.startswith(".") and not (rel == "." and d in SKIP_DIRS)
                             and not d.startswith("build"))
        for f in sorted(filenames):
            if f.endswith(SOURCE_SUFFIXES):
                files.append(os.path.normpath(os.path.join(rel, f)))
    return files


def is_test_code(path):
    """A file inside a test folder, or a benchmark."""
    return any(part in TEST_PARTS for part in path.split("/")[:-1]) or path.endswith("Bench.cpp")


@contextlib.contextmanager
def planted_tree(files, prefix):
    """A temporary tree holding files ({relative path: text}), removed after."""
    tree = tempfile.mkdtemp(prefix=prefix)
    try:
        for rel, text in files.items():
            os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(tree, rel), "w", encoding="utf-8") as f:
                f.write(text)
        yield tree
    finally:
        shutil.rmtree(tree)


def report_case(name, ok, problems):
    """Prints a self-test case's outcome; 1 when it failed, else 0."""
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": {problems}"))
    return 0 if ok else 1


def main(doc, run, self_test):
    """The command line of a check that takes only the tree's root: run(root)
    on it (--root, default the tree this script is in), or self_test()
    (--self-test); the exit status."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    return run(os.path.abspath(args.root))
