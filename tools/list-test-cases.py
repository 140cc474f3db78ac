#!/usr/bin/env python3
"""The GoogleTest cases each CTest entry of a build runs, one line each:
"<entry> <suite>.<case>".

Run before and after a change to how tests are built (several tests' sources
in one program, each entry running its own suites with a filter): the two
lists must be the same, so that no case leaves the run and none runs twice.
Each entry's program (without the wrappers before it: hang-stacks, the
network sandbox) runs with --gtest_list_tests in the entry's environment;
GoogleTest lists the cases its filter selects but not its shard, so the
shard is worked out here as GoogleTest does (the i-th enabled case of the
filter runs on shard i mod n).
Entries whose program is not a GoogleTest program, or not built, and those
not labelled "unit" (benchmarks, fuzz runs) are left out.

    tools/list-test-cases.py <build folder> [<ctest --show-only=json-v1 output>] > cases.txt
"""

import json
import os
import subprocess
import sys


def gtest_program(path, cache={}):
    if path not in cache:
        try:
            with open(path, "rb") as f:
                cache[path] = b"GTEST_TOTAL_SHARDS" in f.read()
        except OSError:
            cache[path] = False
    return cache[path]


def listed_cases(command, env, cwd):
    out = subprocess.run(command + ["--gtest_list_tests"], env=env, cwd=cwd, capture_output=True, text=True,
                         timeout=120, check=True).stdout
    cases, suite = [], None
    for line in out.splitlines():
        if not line.strip():
            continue
        name = line.split("#")[0].strip()
        if not line.startswith(" "):
            suite = name
        else:
            cases.append(suite + name)
    return cases


def disabled(case):
    suite, _, name = case.partition(".")
    return suite.startswith("DISABLED_") or "/DISABLED_" in suite or name.startswith("DISABLED_")


def entry_cases(test, build):
    command = test.get("command") or []
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if "unit" not in props.get("LABELS", []):
        return None
    start = next((i for i, part in enumerate(command) if part.startswith(build) and gtest_program(part)), None)
    if start is None:
        return None
    env = dict(os.environ)
    env.update(v.split("=", 1) for v in props.get("ENVIRONMENT", []))
    total = int(env.pop("GTEST_TOTAL_SHARDS", "1"))
    index = int(env.pop("GTEST_SHARD_INDEX", "0"))
    cases = listed_cases(command[start:], env, props.get("WORKING_DIRECTORY", build))
    enabled = [c for c in cases if not disabled(c)]
    return [c for i, c in enumerate(enabled) if i % total == index]


def main():
    build = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        with open(sys.argv[2]) as f:
            tests = json.load(f)["tests"]
    else:
        tests = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                                          text=True, check=True).stdout)["tests"]
    entries = 0
    for test in tests:
        cases = entry_cases(test, build)
        if cases is None:
            continue
        entries += 1
        for case in cases:
            print(test["name"], case)
    print(f"list-test-cases: {entries} GoogleTest entries", file=sys.stderr)


if __name__ == "__main__":
    main()
