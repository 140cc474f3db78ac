#!/usr/bin/env python3
"""The layering of the source tree, checked.

Layers run one way: programs -> service objects -> drivers -> platform ->
messaging core. FOLDERS below says, for every folder, which folders it builds
on; what those build on is allowed too. The build enforces most of it: each
library exports only its own headers and links only the layers below it, so
a wrong-way include does not compile. This check keeps what the compiler
cannot see: the table itself, the tree's every folder (the demo's stand-ins
in tools/ included) in it, test code kept out of products and stand-ins,
headers of one name. It fails when

  - a quoted include climbs out of the including file's folder ("../X.h"):
    it reaches past the include folders the build hands out, so a wrong-way
    include would compile;
  - a source file includes a header of a folder its own folder does not build
    on (test code - tests/, testing/, fuzz/, testkit/ - may also include the
    folders inside its own, the test code of the folders it may include, and
    testsupport/);
  - a folder of the tree holding sources, or the folder of a target of the
    link graph, is missing from FOLDERS;
  - a header named without a path ("X.h") is not in the including file's own
    folder and more than one header of that name could be meant, or a
    qualified name ("loudd/X.h") matches more than one header: two headers
    of one name must never meet silently. A program's own headers (folders
    marked "qualified") are only included by their qualified path from other
    folders ("boardservice/X.h"), so they may share names with another
    program's;
  - with --link-graph (written by CMake at configure time): a target links a
    target of a folder its folder does not build on, or targets link each
    other in a cycle, or a program reaches a library in FORBIDDEN_LINKS, or
    a stand-in of the demo (DEMO_STAND_INS) reaches test code;
  - tools/run-unit.sh starts a stand-in that DEMO_STAND_INS lacks.

FOLDERS must itself be free of cycles, so passing the check means there is no
include cycle between folders.

    tools/check-layers.py [--root DIR] [--link-graph FILE]
    tools/check-layers.py --self-test
"""

import argparse
import os
import re
import sys

import rulescan
from rulescan import is_test_code, scan

CORE = "messaging core"
PARSERS = "Middleware/Common/Utility/Parser"
MEASURE = "Middleware/Common/Utility/Measure"
ALL_DRIVERS = ["drivers/common", "drivers/timer", "drivers/bus", "drivers/identity", "drivers/fpga",
               "drivers/chips", "drivers/sfp"]

BOARD_KIT = ["testsupport/board"]  # the simulated board every board test makes
KIT = ["drivers/testkit"] + BOARD_KIT  # the drivers' fixtures on it

# Folder (or a name for several folders that form one layer) -> the folders it
# builds on ("on"), the test kits its test code may use besides testsupport
# ("tests_use"), and whether it is a program's own folder whose headers other
# folders include by their qualified path ("qualified": "boardservice/X.h";
# its headers may share names with other programs'). A file belongs to the
# longest folder that holds it.
FOLDERS = {
    # The messaging core: Logger and the reactor/publisher library use each
    # other and are one layer.
    CORE: {"folders": ["Middleware/Common/AppLib", "Middleware/Common/Utility/Logger"], "on": []},
    # The parsers, by message family; the folder itself holds the tests
    # across families.
    PARSERS: {"on": [PARSERS + "/" + f for f in ["settings", "routing", "dolby", "sfp", "loudness", "control",
                                                 "status", "preset"]]},
    PARSERS + "/json": {"tests_use": [PARSERS + "/testkit"], "on": [CORE]},
    PARSERS + "/settings": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/json"]},
    PARSERS + "/routing": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/settings"]},
    PARSERS + "/dolby": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/settings"]},
    PARSERS + "/sfp": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/json"]},
    PARSERS + "/loudness": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/json"]},
    PARSERS + "/control": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/settings"]},
    PARSERS + "/status": {"tests_use": [PARSERS + "/testkit"], "on": [PARSERS + "/json"]},
    PARSERS + "/preset": {"tests_use": [PARSERS + "/testkit"],
                          "on": [PARSERS + "/" + f for f in ["routing", "dolby", "sfp"]]},
    PARSERS + "/testkit": {"on": [PARSERS + "/json"], "test": True},
    "Middleware/Common/HwmCommon": {"on": [PARSERS]},
    # Measurement arithmetic both boards' readers share (the channel pair's
    # correlation): it needs nothing of the tree, so the main board's drivers
    # and Cardd, which links no main-board driver, can both build on it.
    MEASURE: {"on": []},
    "platform": {"tests_use": BOARD_KIT, "on": [CORE]},
    "platform/tools": {"on": ["platform"]},
    # Drivers, bottom up: interfaces the programs implement, timers, buses,
    # the identity EEPROM, the logic, the chips, the SFP stack.
    "drivers/common": {"tests_use": KIT, "on": []},
    "drivers/timer": {"tests_use": KIT, "on": ["platform"]},
    "drivers/bus": {"tests_use": KIT, "on": ["drivers/common", "drivers/timer"]},
    "drivers/identity": {"tests_use": KIT, "on": ["drivers/bus"]},
    "drivers/fpga": {"tests_use": KIT, "on": ["drivers/common", "drivers/timer", PARSERS, MEASURE]},
    "drivers/chips": {"tests_use": KIT, "on": ["drivers/bus", "drivers/fpga"]},
    "drivers/sfp": {"tests_use": KIT, "on": ["drivers/chips"]},
    "drivers/testkit": {"on": ALL_DRIVERS + BOARD_KIT, "test": True},
    "boardservice": {"qualified": True, "tests_use": KIT + ["loudness", "loudness/tools"], "on": ALL_DRIVERS + ["Middleware/Common/HwmCommon"]},
    "loudness": {"on": [PARSERS]},  # the engine
    "loudness/app": {"on": ["loudness", "Middleware/Common/HwmCommon"]},
    "loudness/cardloud": {"qualified": True, "on": ["loudness/app"]},
    "loudness/loudd": {"qualified": True, "on": ["loudness/app"]},
    "loudness/tools": {"on": ["loudness"]},  # the demo's stand-ins
    "bringup": {"tests_use": BOARD_KIT, "on": ALL_DRIVERS},
    "testsupport": {"on": [CORE]},
    "testsupport/tools": {"on": ["testsupport"]},
    "testsupport/board": {"on": ["platform", "testsupport"], "test": True},
    "frontpanel/common": {"on": [PARSERS]},
    # What the menu program shares with the meter displays: a library below
    # both programs.
    "frontpanel/menu/shared": {"on": ["frontpanel/common", "frontpanel/dolby/common"]},
    # The menu program Touchdeck. Its loudness page is tested on the real
    # Loudd, fed by the loudness tools' raw-block source.
    "frontpanel/menu/touchdeck": {"tests_use": ["loudness/tools"], "on": ["frontpanel/menu/touchdeck/menupages"]},
    # Its pages, below its shell (the window, the routing, the menu pages):
    # the page index they share lives with the pages. Their tests may drive
    # them in the whole window.
    "frontpanel/menu/touchdeck/menupages": {"tests_use": ["frontpanel/menu/touchdeck", "loudness/tools"],
                                           "on": ["frontpanel/menu/shared"]},
    # The meter displays' program: a program of its own on the menu's shared
    # library, its headers included as "barview/X.h" from outside.
    "frontpanel/barview": {"qualified": True, "on": ["frontpanel/menu/shared"]},
    # The Dolby records every front panel shares (the menu hands the decoder
    # settings on), and what the two Dolby programs share (their peer and
    # application-server subscribers, their main-window base), below the
    # Dolby programs.
    "frontpanel/dolby/common": {"on": ["frontpanel/common"]},
    "frontpanel/dolby": {"on": ["frontpanel/common", "frontpanel/dolby/common"]},
    # The decoder's messages as the decoder writes them: the shared topic
    # names and never the readers' code, so the readers' tests check against
    # an independent producer (and the demo's decoder stand-in sends the same).
    "frontpanel/dolby/producers": {"on": [CORE]},
    "frontpanel/dolby/metaview": {"qualified": True, "tests_use": ["frontpanel/dolby/producers"],
                                  "on": ["frontpanel/dolby"]},
    # The Dolby meter program: a program of its own beside Metaview, so
    # neither includes the other's headers.
    "frontpanel/dolby/codecview": {"qualified": True, "on": ["frontpanel/dolby"]},
    # Its end-to-end test measures with the real Cardloud against the loudness
    # tests' reference.
    "cardservice": {"qualified": True, "tests_use": ["loudness", "loudness/tools"] + BOARD_KIT,
                    "on": ["drivers/timer", MEASURE, "Middleware/Common/HwmCommon"]},
    # The stand-in media server the publishers stream to (the demo's and the
    # tests'): GStreamer, libsoup and OpenSSL only.
    "streaming/peer": {"on": []},
    # The simulated boards' capture elements, a GStreamer plugin.
    "streaming/simelements": {"on": []},
    # What both publishers share: sessions, signalling, configuration.
    "streaming/common": {"on": [CORE]},
    # The two publishers, neither including the other's code.
    "streaming/audiocast": {"on": ["streaming/common"]},
    "streaming/cardcast": {"on": ["streaming/common", "cardservice", "drivers/bus"]},
    # The publishers' tests and their test bed.
    "streaming": {"tests_use": ["streaming/peer", "cardservice"], "on": []},
    # The demo's stand-ins and the programme generator (tools/run-unit.sh):
    # what sits outside the unit and what reaches its inputs. They drive the
    # programs from outside, through their messages and the simulated
    # boards, and never include a program's own code; their tests check what
    # they send against the real readers of the front panels; their process
    # tests make the programs' simulated boards.
    "tools/unit": {"tests_use": ["frontpanel/menu/shared", "frontpanel/dolby/codecview", "frontpanel/dolby/metaview"]
                                 + BOARD_KIT,
                   "on": ["loudness/tools", "platform", "drivers/fpga", "frontpanel/dolby/producers",
                          "streaming/peer"]},
}

# (program or library, library it must never reach through its links).
FORBIDDEN_LINKS = [
    ("Bootprom", "boardcore"),  # the start-up program carries no publisher
    ("Regpoke", "drivers"),     # the register tool links no driver
    ("drivers", "boardcore"),
    ("timers", "drivers"),      # the option-card manager links the timers alone
    # The two Dolby programs share code only through frontpanel/dolby/common.
    ("Codecview", "metaviewcore"),
    ("Metaview", "codecviewlib"),
    ("dolbyproducers", "metaviewmessage"),  # the producers never borrow the readers' code
]

# The demo's stand-ins (tools/run-unit.sh starts them beside the programs):
# like the programs, they reach no test code.
DEMO_STAND_INS = ["simboard", "fake-logsink", "fake-hbmon", "loudness-feeder", "unit-programme", "unit-statewatch",
                  "unit-meterwatch", "unit-appserver", "unit-services", "unit-mediaserver", "unit-dolbydecoder",
                  "fpimagegen"]

TEST_LIBRARIES = {"GTest::gtest", "GTest::gtest_main", "GTest::gmock", "GTest::gmock_main", "benchmark::benchmark"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_table():
    """(prefix -> folder name, folder name -> spec)."""
    prefixes = {}
    for name, spec in FOLDERS.items():
        for prefix in spec.get("folders", [name]):
            prefixes[prefix] = name
    return prefixes, FOLDERS


def folder_of(path, prefixes):
    """The folder a relative path belongs to, or None."""
    best = None
    for prefix in prefixes:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best):
                best = prefix
    return prefixes[best] if best is not None else None


def closure(name, table, seen=None):
    """name and every folder it builds on, directly or not."""
    seen = set() if seen is None else seen
    if name in seen:
        return seen
    seen.add(name)
    for below in table[name]["on"]:
        closure(below, table, seen)
    return seen


def table_cycles(table):
    """Cycles in FOLDERS itself, as lists of names."""
    found = []
    state = {}

    def visit(name, stack):
        state[name] = 1
        stack.append(name)
        for below in table[name]["on"]:
            if below not in table:
                found.append([name, below + " (not in the table)"])
            elif state.get(below) == 1:
                found.append(stack[stack.index(below):] + [below])
            elif below not in state:
                visit(below, stack)
        stack.pop()
        state[name] = 2

    for name in table:
        if name not in state:
            visit(name, [])
    return found


def resolve(including, name, headers_by_base, files, is_private):
    """(the headers an include may name - [] for one from outside the tree -,
    a program's own header named without its path from elsewhere or None)."""
    here = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if here in files:
        return [here], None
    candidates = headers_by_base.get(os.path.basename(name), [])
    if "/" in name:
        return [c for c in candidates if c == name or c.endswith("/" + name)], None
    # A program's own headers are never found by their bare name from
    # another folder.
    shared = [c for c in candidates if not is_private(c)]
    return shared, (None if shared or not candidates else candidates[0])


def check_includes(root, problems):
    prefixes, table = folder_table()
    files = scan(root)
    file_set = set(files)
    headers_by_base = {}
    for f in files:
        if f.endswith((".h", ".hpp")):
            headers_by_base.setdefault(os.path.basename(f), []).append(f)
    reported_unknown = set()

    def is_private(path):
        folder = folder_of(path, prefixes)
        return folder is not None and table[folder].get("qualified", False)

    for src in files:
        folder = folder_of(src, prefixes)
        if folder is None:
            top = src.split("/")[0] if "/" in src else src
            if top not in reported_unknown:
                reported_unknown.add(top)
                problems.append(f"{src}: its folder is not in the layer table of tools/check-layers.py")
            continue
        test = is_test_code(src) or table[folder].get("test", False)
        with open(os.path.join(root, src), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            if ".." in name.split("/"):
                problems.append(f'{src}: "{name}" climbs out of its folder; include the header by the '
                                f"path its library exports")
                continue
            targets, private = resolve(src, name, headers_by_base, file_set, is_private)
            if private is not None:
                problems.append(f'{src}: "{name}" is {private}, a program\'s own header: include it by its '
                                f"qualified path")
                continue
            if not targets:
                continue
            if len(targets) > 1:
                problems.append(f'{src}: "{name}" could be any of {", ".join(sorted(targets))}; '
                                f"include it by a qualified path")
                continue
            to = folder_of(targets[0], prefixes)
            if to is None:
                continue
            to_test = is_test_code(targets[0]) or table[to].get("test", False)
            if not may_use(folder, test, to, to_test, table, prefixes):
                kind = "test code of " if to_test else ""
                problems.append(f'{src}: includes "{name}" ({kind}{to}), which {folder} does not build on')
    return files


def reach(folder, test, table, prefixes):
    """The folders code of folder may use: what it builds on; for test code
    also testsupport, its test kits and the folders inside its own
    (loudness/tests tests the loudness programs)."""
    below = closure(folder, table)
    if test:
        inner = [name for prefix, name in prefixes.items() if prefix.startswith(folder + "/")]
        for kit in ["testsupport"] + table[folder].get("tests_use", []) + inner:
            below |= closure(kit, table)
    return below


def may_use(folder, test, to, to_test, table, prefixes):
    """Whether (test) code of folder may use (test) code of folder to."""
    if to == folder:
        return test or not to_test
    below = reach(folder, test, table, prefixes)
    return to in below and (test or not to_test)


def read_link_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, folder, deps = line.split("|", 2)
            graph[target] = (folder, [d for d in deps.split(";") if d])
    return graph


def layers_of(folder, prefixes, table):
    """The table folders a target's folder stands for: its own, or, for a
    folder above several (drivers/ holds the library of all its subfolders),
    every product folder inside it."""
    own = folder_of(folder, prefixes)
    if own is not None:
        return [own]
    return sorted({name for prefix, name in prefixes.items()
                   if prefix.startswith(folder + "/") and not table[name].get("test", False)})


def check_links(graph, problems):
    prefixes, table = folder_table()

    def is_test_target(t):
        folder, deps = graph[t]
        return is_test_code(folder + "/x") or any(d in TEST_LIBRARIES for d in deps)

    for target, (folder, deps) in sorted(graph.items()):
        if not folder:
            continue  # the build's own (cmake/): wrappers of outside libraries, aggregate targets
        mine = layers_of(folder, prefixes, table)
        if not mine:
            problems.append(f"target {target} ({folder}): its folder is not in the layer table of "
                            f"tools/check-layers.py")
            continue
        test = is_test_target(target)
        for dep in deps:
            if dep not in graph or graph[dep][0] == folder:
                continue
            theirs = layers_of(graph[dep][0], prefixes, table)
            if set(theirs) <= set(mine):
                continue  # within one folder
            dep_test = is_test_target(dep)
            if not all(any(may_use(m, test, t, dep_test, table, prefixes) for m in mine) for t in theirs):
                problems.append(f"target {target} ({folder}) links {dep} ({graph[dep][0]}), "
                                f"which {folder} does not build on")
    # Cycles among the targets.
    state = {}

    def visit(t, stack):
        state[t] = 1
        stack.append(t)
        for d in graph[t][1]:
            if d not in graph:
                continue
            if state.get(d) == 1:
                problems.append("targets link in a cycle: " + " -> ".join(stack[stack.index(d):] + [d]))
            elif d not in state:
                visit(d, stack)
        stack.pop()
        state[t] = 2

    for t in sorted(graph):
        if t not in state:
            visit(t, [])
    for program, library in FORBIDDEN_LINKS:
        if program in graph and library in reachable(program, graph):
            problems.append(f"{program} reaches {library} through its links")
    for program in DEMO_STAND_INS:
        if program not in graph:
            continue
        below = reachable(program, graph)
        tests = sorted(t for t in below if t in TEST_LIBRARIES or (t in graph and is_test_target(t)))
        if tests:
            problems.append(f"{program}, a stand-in of the demo, links test code: {', '.join(tests)}")


def reachable(start, graph):
    seen, todo = set(), [start]
    while todo:
        t = todo.pop()
        for d in graph.get(t, ("", []))[1]:
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


HELPERS = re.compile(r"^helpers=\(([^)]*)\)", re.M)


def check_demo_helpers(root, problems):
    """Every stand-in the demo starts (helpers=(...) in tools/run-unit.sh) is
    in DEMO_STAND_INS, so none escapes the check that they link no test
    code."""
    script = os.path.join(root, "tools", "run-unit.sh")
    if not os.path.exists(script):
        return
    with open(script, encoding="utf-8") as f:
        found = HELPERS.search(f.read())
    if found is None:
        problems.append("tools/run-unit.sh: no helpers=(...) list of the demo's stand-ins to check")
        return
    for name in found.group(1).split():
        if name not in DEMO_STAND_INS:
            problems.append(f"tools/run-unit.sh starts {name}, which DEMO_STAND_INS of tools/check-layers.py lacks")


def run(root, link_graph):
    problems = []
    for cycle in table_cycles(FOLDERS):
        problems.append("the layer table has a cycle: " + " -> ".join(cycle))
    files = check_includes(root, problems)
    check_demo_helpers(root, problems)
    if link_graph:
        check_links(read_link_graph(link_graph), problems)
    for p in problems:
        print(p)
    print(f"check-layers: {len(files)} files, {len(problems)} problem(s)")
    return 1 if problems else 0


def self_test():
    """Plants one violation of each kind in a small tree and expects the
    check to name it; the clean tree must pass."""
    cases = {
        "clean": ({}, None),
        "clean, a harness inside testsupport": ({}, None),
        "driver includes the hardware manager": (
            {"drivers/fpga/FpgaX.cpp": '#include "boardservice/PubHandler.h"\n'}, "which drivers/fpga does not build on"),
        "product code includes test code": (
            {"drivers/sfp/SfpX.cpp": '#include "DriverFixture.h"\n'}, "test code of drivers/testkit"),
        "two headers of one name": (
            {"frontpanel/common/FpgaReg.h": "", "boardservice/Y.cpp": '#include "FpgaReg.h"\n'},
            "could be any of"),
        "a program's own header named bare": (
            {"bringup/Y.cpp": '#include "PubHandler.h"\n'}, "include it by its qualified path"),
        "a relative include up a folder": (
            {"drivers/bus/BusX.cpp": '#include "../fpga/FpgaReg.h"\n'}, "climbs out of its folder"),
        "a relative include up a folder, inside the own folder": (
            {"drivers/fpga/tests/FpgaY.cpp": '#include "../FpgaReg.h"\n'}, "climbs out of its folder"),
        "folder outside the table": ({"newfolder/A.cpp": ""}, "not in the layer table"),
        "a stand-in of the demo includes a program's code": (
            {"tools/unit/W.cpp": '#include "boardservice/PubHandler.h"\n'}, "which tools/unit does not build on"),
        "a target outside the table": ({}, "target Loose (newfolder): its folder is not in the layer table"),
        "a stand-in of the demo outside the list": ({"tools/run-unit.sh": "helpers=(simboard\n  unit-new)\n"},
                                                     "starts unit-new, which DEMO_STAND_INS"),
        "Bootprom links the publisher": ({}, "Bootprom reaches boardcore"),
        "link against the layers": ({}, "links boardcore (boardservice), which drivers"),
        "a stand-in of the demo on the test harness": ({}, "fake-logsink, a stand-in of the demo, links test code"),
    }
    base = {
        "drivers/common/StateSink.h": "",
        "drivers/fpga/FpgaReg.h": '#include "StateSink.h"\n',
        "drivers/testkit/DriverFixture.h": '#include "FpgaReg.h"\n',
        "drivers/fpga/tests/FpgaTest.cpp": '#include "DriverFixture.h"\n#include "testsupport/Wait.h"\n',
        "testsupport/Include/testsupport/Wait.h": "",
        "boardservice/PubHandler.h": '#include "StateSink.h"\n',
        "boardservice/X.cpp": '#include "boardservice/PubHandler.h"\n#include "FpgaReg.h"\n',
        "cardservice/FpgaReg.h": "",  # a program's own: never meets the drivers' one
        "bringup/B.cpp": '#include "FpgaReg.h"\n#include <vector>\n#include "rapidjson/document.h"\n',
    }
    links = {
        "clean": "drivers|drivers|platform\nplatform|platform|\nboardcore|boardservice|drivers\nBootprom|bringup|drivers\n"
                 "servicefakes|testsupport|\nfake-logsink|testsupport|servicefakes\n",
        "Bootprom links the publisher": "drivers|drivers|\nboardcore|boardservice|drivers\nBootprom|bringup|boardcore\n",
        "clean, a harness inside testsupport": "testsupport|testsupport|GTest::gtest\n"
                                               "harness|testsupport/harness|testsupport\n",
        "link against the layers": "drivers|drivers|boardcore\nboardcore|boardservice|drivers\n",
        "a target outside the table": "drivers|drivers|\nLoose|newfolder|drivers\n",
        "a stand-in of the demo on the test harness": "servicefakes|testsupport|\n"
                                                      "testsupport|testsupport|servicefakes;GTest::gtest\n"
                                                      "fake-logsink|testsupport/tools|testsupport\n",
    }
    failures = 0
    for name, (extra, expected) in cases.items():
        graph = {"links.txt": links.get(name, links["clean"])}
        with rulescan.planted_tree({**base, **extra, **graph}, "check-layers-") as tree:
            problems = []
            check_includes(tree, problems)
            check_demo_helpers(tree, problems)
            check_links(read_link_graph(os.path.join(tree, "links.txt")), problems)
            ok = not problems if expected is None else any(expected in p for p in problems)
            failures += rulescan.report_case(name, ok, problems)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--link-graph")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    return run(os.path.abspath(args.root), args.link_graph)


if __name__ == "__main__":
    sys.exit(main())
