#!/usr/bin/env python3
"""The runtime tables of docs/ARCHITECTURE.md agree with the code.

The page holds two tables that this check reads, so that neither can drift
from the code it describes:

  endpoints  | Program | Code | Binds | Connects to |
      One row per program, or per kit that several programs share. "Code"
      names the folders or files (backticked, from the source root) whose
      product code is the row's; "Binds" and "Connects to" name endpoint
      constants of the names header, or "-". An endpoint constant is a name
      of MqNames.h whose text is a local endpoint name (ends in ".ipc"), an
      endpoint-name prefix (*PubPrefix) or a TCP port (*Port, *PortBase); an
      alias (kHwmStates = kHwmStatesIpc) counts as the name it stands for.
      From the code, outside comments:
        - every endpoint constant a row's code names stands in the row, and
          every one the row lists is named by its code;
        - one named in a statement that binds (Bind*(...), InitSocket(...))
          stands under "Binds", one named in a statement that subscribes
          (AddMqSubsOver*, SetupAndRun*, cSubscription::*, Connect*) under
          "Connects to" (a statement with both, or with neither, may stand
          under either);
        - every product file that names an endpoint constant belongs to a
          row, except the files that only read endpoint names (NOT_SOCKETS);
          test code, the tools and the loudness stand-ins are not product
          code.
  dispatch   | Dispatcher | Source | Endpoint | Topics |
      The hardware managers' dispatch tables: per source flag (kFrom...) of
      a dispatcher file, the topic constants of its rows. A row of a table
      in the code is "{<topic>, <handler>, <sources>...}" whose topic names
      a kTopic constant and whose handler is &Class::Member or nullptr; its
      sources are the kFrom flags it names (a local name counts the flags of
      its definition in the file). Every source of the file stands in the
      page with exactly its topics. The endpoint a source names must be
      listed under "Connects to" by some row of the endpoints table ("-" for
      the skeleton's own subscriptions).
  frame limits (README.md and the page)
      The messaging core's frame limits (the first figure of each MqLimits
      constant of MqSock.h) are written as a size figure followed by the
      constant's name: "256 bytes towards a publisher, `kMqPublisherLimits`".
      The last figure (N bytes, KiB or MiB) between a backticked kMq...Limits
      name and the name or sentence before it must be that constant's frame
      limit, every such name must be a constant of MqSock.h, and README.md
      must state every one of them.

Each disagreement is printed as "<page>:<line>: ..." (the page's row, or
its table when a row is missing).

    tools/check-runtime-doc.py [--root DIR]
    tools/check-runtime-doc.py --self-test
"""

import os
import re
import sys

import rulescan

PAGE = "docs/ARCHITECTURE.md"
NAMES_HEADER = "Middleware/Common/AppLib/Include/MqNames.h"
LIMITS_HEADER = "Middleware/Common/AppLib/Include/MqSock.h"
README = "README.md"
# Product files that name endpoints only to read them, not to bind or
# connect: the subscriber limits chosen by endpoint, the front panels'
# table of document forms.
NOT_SOCKETS = {
    "Middleware/Common/AppLib/MqSock.cpp",
    "frontpanel/common/messaging/FpDocuments.cpp",
}
# Not product code: the tools and the demo's stand-ins, the test harness.
NOT_PRODUCT = ("tools/", "testsupport/", "loudness/tools/")

ENDPOINTS_HEADER = ["Program", "Code", "Binds", "Connects to"]
DISPATCH_HEADER = ["Dispatcher", "Source", "Endpoint", "Topics"]

STRING_CONST = re.compile(r'\bconstexpr\s+const\s+char\s*\*\s*(k\w+)\s*=\s*"([^"]*)"')
PORT_CONST = re.compile(r"\bconstexpr\s+unsigned\s+(k\w+(?:Port|PortBase))\s*=\s*\d+")
ALIAS_CONST = re.compile(r"\bconstexpr\s+const\s+char\s*\*\s*(k\w+)\s*=\s*(k\w+)\s*;")
BIND = re.compile(r"\b(?:Bind\w*|InitSocket)\s*\(")
CONNECT = re.compile(r"\b(?:AddMqSubsOver\w*|SetupAndRun\w*|Connect\w*)\s*\(|\bcSubscription::\w+\s*\(")
TICKED = re.compile(r"`([^`]+)`")
LIMITS_CONST = re.compile(r"\bconstexpr\s+MqLimits\s+(k\w+)\s*\{([^,{}]+),")
LIMITS_NAME = re.compile(r"`(kMq\w*Limits)`")
SIZE_FIGURE = re.compile(r"\b(\d+)\s+(bytes?|KiB|MiB|GiB)\b")
SIZE_UNITS = {"byte": 1, "bytes": 1, "KiB": 1 << 10, "MiB": 1 << 20, "GiB": 1 << 30}
# How far before a constant's name its figure may stand, at most.
FIGURE_REACH = 100
DISPATCH_ROW = re.compile(r"\{\s*((?:[^{},()]|\([^()]*\))+),"
                          r"\s*(?:&\w+::\w+|nullptr)\s*,\s*([^,}]+)")


def strip_comments(text):
    """The text with comments blanked (newlines kept, so offsets and lines
    stay); string and character literals are kept as they are."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        return f.read()


def endpoint_names(root):
    """{name in the code: the endpoint it stands for} from the names header."""
    text = strip_comments(read(root, NAMES_HEADER))
    names = {}
    for name, value in STRING_CONST.findall(text):
        if (value.endswith(".ipc") and value != ".ipc" and "%" not in value) or name.endswith("PubPrefix"):
            names[name] = name
    for name in PORT_CONST.findall(text):
        names[name] = name
    for alias, target in ALIAS_CONST.findall(text):
        if target in names:
            names[alias] = names[target]
    return names


def block_brace(text, i):
    """The character at i is a brace that ends its line (a block's, not a
    braced list's)."""
    line_end = text.find("\n", i)
    return text[i] in "{}" and text[i + 1:line_end if line_end >= 0 else len(text)].strip() == ""


def statement_at(text, pos):
    """The statement around pos: from the last ';' or block brace before it
    to the next one after it."""
    start = pos
    while start > 0 and text[start - 1] != ";" and not block_brace(text, start - 1):
        start -= 1
    end = pos
    while end < len(text) and text[end] != ";" and not block_brace(text, end):
        end += 1
    return text[start:end]


def uses(root, rel, names):
    """[(endpoint, kind, line)] of one file: kind 'bind', 'connect' or None."""
    text = strip_comments(read(root, rel))
    found = []
    pattern = re.compile(r"\b(" + "|".join(sorted(names, key=len, reverse=True)) + r")\b")
    for m in pattern.finditer(text):
        statement = statement_at(text, m.start())
        bind, connect = bool(BIND.search(statement)), bool(CONNECT.search(statement))
        kind = "bind" if bind and not connect else "connect" if connect and not bind else None
        found.append((names[m.group(1)], kind, text.count("\n", 0, m.start()) + 1))
    return found


def product_files(root):
    return [rel for rel in rulescan.scan(root)
            if not rulescan.is_test_code(rel) and not rel.startswith(NOT_PRODUCT) and rel != NAMES_HEADER]


def tables(page_lines, header):
    """[(line number, [cells])] of the rows of every table with this header."""
    rows = []
    i = 0
    while i < len(page_lines):
        cells = [c.strip() for c in page_lines[i].strip().strip("|").split("|")]
        if page_lines[i].lstrip().startswith("|") and cells == header:
            i += 2  # the separator line
            while i < len(page_lines) and page_lines[i].lstrip().startswith("|"):
                rows.append((i + 1, [c.strip() for c in page_lines[i].strip().strip("|").split("|")]))
                i += 1
            continue
        i += 1
    return rows


def header_line(page_lines, header):
    for i, line in enumerate(page_lines):
        if line.lstrip().startswith("|") and [c.strip() for c in line.strip().strip("|").split("|")] == header:
            return i + 1
    return 0


def in_scope(rel, paths):
    return any(rel == p or rel.startswith(p.rstrip("/") + "/") for p in paths)


COLUMNS = (("bind", "Binds", "binds"), ("connect", "Connects to", "connects"))


def row_problems(where, listed, named):
    """The disagreements of one row: listed is {kind: endpoints} from the
    page, named {endpoint: [(kind or None, file:line)]} from its code."""
    problems = []
    for endpoint in sorted(named):
        kinds = {kind for kind, _ in named[endpoint]}
        if endpoint not in listed["bind"] | listed["connect"]:
            problems.append(f"{where}: {endpoint} ({named[endpoint][0][1]}) is not listed")
            continue
        for kind, column, verb in COLUMNS:
            site = next((s for k, s in named[endpoint] if k == kind), None)
            if site is not None and endpoint not in listed[kind]:
                problems.append(f"{where}: {endpoint} is not under \"{column}\" though {site} {verb} it")
            elif site is None and None not in kinds and endpoint in listed[kind] - listed[
                    "connect" if kind == "bind" else "bind"]:
                problems.append(f"{where}: {endpoint} is under \"{column}\" but its code never {verb} it "
                                f"({named[endpoint][0][1]})")
    for endpoint in sorted((listed["bind"] | listed["connect"]) - set(named)):
        problems.append(f"{where}: {endpoint} is listed but its code does not name it")
    return problems


def check_endpoints(root, page_lines, names, problems):
    """Problems of the endpoints table; returns the endpoints some row
    connects to."""
    rows = tables(page_lines, ENDPOINTS_HEADER)
    if not rows:
        problems.append(f"{PAGE}:1: no table headed | {' | '.join(ENDPOINTS_HEADER)} |")
        return set()
    files = product_files(root)
    by_file = {rel: uses(root, rel, names) for rel in files}
    connected, covered = set(), set()
    for line, cells in rows:
        if len(cells) != 4:
            problems.append(f"{PAGE}:{line}: a row of four cells is expected")
            continue
        where = f"{PAGE}:{line}: {cells[0].replace('`', '')}"
        paths = TICKED.findall(cells[1])
        listed = {"bind": TICKED.findall(cells[2]), "connect": TICKED.findall(cells[3])}
        problems += [f"{where}: {p} does not exist" for p in paths if not os.path.exists(os.path.join(root, p))]
        problems += [f"{where}: {n} is no endpoint of {NAMES_HEADER}"
                     for kind in listed for n in listed[kind] if n not in names]
        listed = {kind: {names[n] for n in listed[kind] if n in names} for kind in listed}
        connected |= listed["connect"]
        mine = [rel for rel in files if in_scope(rel, paths) and rel not in NOT_SOCKETS]
        problems += [f"{where}: {rel} belongs to an earlier row too" for rel in mine if rel in covered][:1]
        covered |= set(mine)
        named = {}
        for rel in mine:
            for endpoint, kind, src_line in by_file[rel]:
                named.setdefault(endpoint, []).append((kind, f"{rel}:{src_line}"))
        problems += row_problems(where, listed, named)
    table = header_line(page_lines, ENDPOINTS_HEADER)
    for rel in files:
        if by_file[rel] and rel not in covered and rel not in NOT_SOCKETS:
            endpoint, _, src_line = by_file[rel][0]
            problems.append(f"{PAGE}:{table}: {rel}:{src_line} names {endpoint} but no row's code holds it")
    return connected


def dispatch_rows(text):
    """{source flag: set of topic constants} of one dispatcher file."""
    text = strip_comments(text)
    sources = {}
    for topic_expr, source_expr in DISPATCH_ROW.findall(text):
        topic = re.search(r"\bkTopic\w+", topic_expr)
        if topic is None:
            continue
        topic = topic.group(0)
        flags = re.findall(r"\bkFrom\w+", source_expr)
        if not flags:
            local = source_expr.strip()
            definition = re.search(r"\b" + re.escape(local) + r"\s*=\s*([^;]+);", text)
            flags = re.findall(r"\bkFrom\w+", definition.group(1)) if definition else []
        for flag in flags:
            sources.setdefault(flag, set()).add(topic)
    return sources


def check_dispatch(root, page_lines, names, connected, problems):
    rows = tables(page_lines, DISPATCH_HEADER)
    table = header_line(page_lines, DISPATCH_HEADER)
    if not rows:
        problems.append(f"{PAGE}:1: no table headed | {' | '.join(DISPATCH_HEADER)} |")
        return
    page = {}
    for line, cells in rows:
        if len(cells) != 4:
            problems.append(f"{PAGE}:{line}: a row of four cells is expected")
            continue
        files, source = TICKED.findall(cells[0]), TICKED.findall(cells[1])
        if len(files) != 1 or len(source) != 1:
            problems.append(f"{PAGE}:{line}: one dispatcher file and one source flag are expected")
            continue
        page.setdefault(files[0], {})[source[0]] = (line, set(TICKED.findall(cells[3])))
        for endpoint in TICKED.findall(cells[2]):
            if endpoint not in names:
                problems.append(f"{PAGE}:{line}: {endpoint} is no endpoint of {NAMES_HEADER}")
            elif names[endpoint] not in connected:
                problems.append(f"{PAGE}:{line}: {endpoint} is under no row's \"Connects to\"")
    for rel in sorted(page):
        if not os.path.exists(os.path.join(root, rel)):
            problems.append(f"{PAGE}:{table}: {rel} does not exist")
            continue
        code = dispatch_rows(read(root, rel))
        if not code:
            problems.append(f"{PAGE}:{table}: {rel}: no dispatch row found (has the table's form changed?)")
            continue
        for source in sorted(set(code) | set(page[rel])):
            if source not in page[rel]:
                problems.append(f"{PAGE}:{table}: {rel}: source {source} ({', '.join(sorted(code[source]))}) "
                                "has no row")
                continue
            line, topics = page[rel][source]
            wanted = code.get(source, set())
            for topic in sorted(wanted - topics):
                problems.append(f"{PAGE}:{line}: {rel} {source}: {topic} is missing")
            for topic in sorted(topics - wanted):
                problems.append(f"{PAGE}:{line}: {rel} {source}: {topic} is no row of this source")


def integer_of(expr):
    """The value of a constant integer expression of the code (numbers, +, -,
    * and parentheses), or None for any other."""
    expr = re.sub(r"(?<=\d)[uUlL]+\b", "", expr.strip())
    if not re.fullmatch(r"[\d\s+*()-]+", expr):
        return None
    try:
        return eval(expr, {"__builtins__": {}})  # digits and operators only
    except SyntaxError:
        return None


def frame_limits(root):
    """{MqLimits constant: its frame limit in bytes (None: not a plain
    figure)} from MqSock.h."""
    text = strip_comments(read(root, LIMITS_HEADER))
    return {name: integer_of(expr) for name, expr in LIMITS_CONST.findall(text)}


def size_text(size):
    for unit in ("GiB", "MiB", "KiB"):
        if size % SIZE_UNITS[unit] == 0:
            return f"{size // SIZE_UNITS[unit]} {unit}"
    return f"{size} bytes"


def figure_before(text, start, end):
    """The last size figure in text[start:end] after its last sentence's
    end, in bytes, with its text; (None, None) when there is none."""
    sentence = max(text.rfind(". ", start, end), text.rfind(".\n", start, end))
    figures = list(SIZE_FIGURE.finditer(text, sentence + 1 if sentence >= 0 else start, end))
    if not figures:
        return None, None
    last = figures[-1]
    return int(last.group(1)) * SIZE_UNITS[last.group(2)], " ".join(last.group(0).split())


def check_frame_figures(root, problems):
    """A page's figure for a frame limit is the constant it names."""
    limits = frame_limits(root)
    if not limits:
        problems.append(f"{LIMITS_HEADER}:1: no MqLimits constant found (has their form changed?)")
        return
    stated = set()
    for rel in (README, PAGE):
        text = read(root, rel)
        after = 0
        for m in LIMITS_NAME.finditer(text):
            name, where = m.group(1), f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"
            figure, figure_text = figure_before(text, max(after, m.start() - FIGURE_REACH), m.start())
            after = m.end()
            if name not in limits:
                problems.append(f"{where}: {name} is no MqLimits constant of {LIMITS_HEADER}")
            elif limits[name] is None:
                problems.append(f"{where}: {name}'s frame limit in {LIMITS_HEADER} is no plain figure")
            elif figure is None:
                problems.append(f"{where}: {name} follows no size figure (write \"{size_text(limits[name])} ..., "
                                f"`{name}`\")")
            elif figure != limits[name]:
                problems.append(f"{where}: {figure_text} stands for {name}, whose frame limit is "
                                f"{size_text(limits[name])}")
            if rel == README:
                stated.add(name)
    for name in sorted(set(limits) - stated):
        problems.append(f"{README}:1: {name}'s frame limit is not stated (\"<figure> ..., `{name}`\")")


def problems_of(root):
    with open(os.path.join(root, PAGE), encoding="utf-8") as f:
        page_lines = f.read().split("\n")
    names = endpoint_names(root)
    problems = []
    connected = check_endpoints(root, page_lines, names, problems)
    check_dispatch(root, page_lines, names, connected, problems)
    check_frame_figures(root, problems)
    return problems


def run(root):
    problems = problems_of(root)
    for p in problems:
        print(p)
    print(f"check-runtime-doc: {len(problems)} disagreement(s) between {PAGE} or {README} and the code")
    return 1 if problems else 0


def self_test():
    """Plants a tree whose page agrees with its code, then one disagreement
    of each kind, each of which must be named."""
    names = ('namespace mqnames {\n'
             'constexpr const char* kStatesIpc = "statesPub.ipc";\n'
             'constexpr const char* kStates = kStatesIpc; // the same\n'
             'constexpr const char* kAppServer = "appServer.ipc";\n'
             'constexpr const char* kRawPubPrefix = "rawPub-";\n'
             'constexpr const char* kIpcSuffix = ".ipc";\n'
             'constexpr const char* kTopicVolume = "AppVolume";\n'
             'constexpr const char* kTopicMute = "AppMute";\n'
             'constexpr const char* kTopicBeat = "HbBeat";\n'
             'constexpr unsigned kStatesPort = 2000;\n}\n')
    pub = ('void cPub::Init()\n{\n    mpSock = BindMqOverIpc(mqnames::kStatesIpc, nullptr);\n'
           '    // AddMqSubsOverIpc(kAppServer) in a comment\n'
           '    mpTcp = BindMqOverTcp(kAddress, mqnames::kStatesPort,\n                          nullptr);\n}\n')
    loop = ('void Subscribe(MqReactor* reactor)\n{\n'
            '    if (!reactor->AddMqSubsOverIpc(kAppServer, TopicsOf(kFromApp), false))\n        Log("x");\n}\n')
    rows = ('const Row kRows[] = {\n    {mqnames::kTopicVolume, &cParser::OnVolume, kFromApp},\n'
            '    {kTopicMute, nullptr, kFromApp | kFromPanel},\n'
            '    {numbered(kTopicBeat, 0), &cParser::OnBeat, beatSource},\n};\n'
            'const unsigned beatSource = one ? kFromBeat : 0u;\n')
    reader = ('void cReader::Start()\n{\n    mSub.SetupAndRun(kStates);\n'
              '    mList.push_back(cSubscription::Ipc(\n        Name(mqnames::kRawPubPrefix, 1),\n'
              '        {kTopicVolume}));\n}\n')
    page = ('# Page\n\n| Program | Code | Binds | Connects to |\n|---|---|---|---|\n'
            '| `Hwm` | `hwm/` | `kStatesIpc`, `kStatesPort` | `kAppServer` |\n'
            '| `Panel` | `panel/Reader.cpp` | - | `kStates`, `kRawPubPrefix` |\n\n'
            '| Dispatcher | Source | Endpoint | Topics |\n|---|---|---|---|\n'
            '| `hwm/Parser.cpp` | `kFromApp` | `kAppServer` | `kTopicVolume`, `kTopicMute` |\n'
            '| `hwm/Parser.cpp` | `kFromPanel` | `kAppServer` | `kTopicMute` |\n'
            '| `hwm/Parser.cpp` | `kFromBeat` | - | `kTopicBeat` |\n')
    clean = {
        NAMES_HEADER: names, PAGE: page, "hwm/Pub.cpp": pub, "hwm/Loop.cpp": loop, "hwm/Parser.cpp": rows,
        "panel/Reader.cpp": reader, "hwm/tests/PubTest.cpp": "void T() { BindMqOverIpc(kAppServer); }\n",
        "tools/unit/Fake.cpp": "void F() { BindMqOverIpc(kAppServer); }\n",
        "Middleware/Common/AppLib/MqSock.cpp": "bool L(std::string n) { return n == kAppServer; }\n",
        LIMITS_HEADER: ("struct MqLimits\n{\n    int64_t maxFrame;\n    int receiveHwm;\n};\n"
                        "// kMqOldLimits{1, 1} in a comment\n"
                        "constexpr MqLimits kMqPubLimits{256, 16};\n"
                        "constexpr MqLimits kMqSendLimits{4 * 1024, 1000};\n"
                        "constexpr MqLimits kMqDocLimits{1024 * 1024, 64};\n"),
        README: ("# Unit\n\n- Frames are limited (1 MiB from every writer, `kMqDocLimits`; 256 bytes towards a\n"
                 "  publisher, `kMqPubLimits`; 4\n  KiB towards a sender, `kMqSendLimits`).\n"),
    }

    def edit(rel, old, new):
        text = clean[rel]
        assert old in text, (rel, old)
        return {rel: text.replace(old, new, 1)}

    cases = {
        "clean": ({}, []),
        "endpoint not listed": (edit(PAGE, "`kStatesIpc`, `kStatesPort`", "`kStatesIpc`"),
                                ["Hwm: kStatesPort (hwm/Pub.cpp:5) is not listed"]),
        "listed, not named": (edit(PAGE, "| - | `kStates`, `kRawPubPrefix` |", "| `kAppServer` | `kStates`, "
                                   "`kRawPubPrefix` |"),
                              ["Panel: kAppServer is listed but its code does not name it"]),
        "bound, listed as connected": (edit(PAGE, "`kStatesIpc`, `kStatesPort` | `kAppServer`",
                                            "`kStatesPort` | `kAppServer`, `kStatesIpc`"),
                                       ["Hwm: kStatesIpc is not under \"Binds\" though hwm/Pub.cpp:3 binds it",
                                        "Hwm: kStatesIpc is under \"Connects to\" but its code never connects it"]),
        "alias listed by its target": (edit(PAGE, "`kStates`, `kRawPubPrefix`", "`kStatesIpc`, `kRawPubPrefix`"),
                                       []),
        "file of no row": ({"streamer/Feed.cpp": "void F() { AddMqSubsOverIpc(kAppServer); }\n"},
                           ["streamer/Feed.cpp:1 names kAppServer but no row's code holds it"]),
        "code path gone": (edit(PAGE, "`panel/Reader.cpp`", "`panel/Gone.cpp`"),
                           ["Panel: panel/Gone.cpp does not exist", "Panel: kRawPubPrefix is listed but its code",
                            "Panel: kStatesIpc is listed but its code", "panel/Reader.cpp:3 names kStatesIpc"]),
        "no endpoint": (edit(PAGE, "| - | `kStates`", "| `kStatesFile` | `kStates`"),
                        ["Panel: kStatesFile is no endpoint"]),
        "topic missing": (edit(PAGE, "`kTopicVolume`, `kTopicMute` |", "`kTopicVolume` |"),
                          ["kFromApp: kTopicMute is missing"]),
        "topic of another source": (edit(PAGE, "| `kFromPanel` | `kAppServer` | `kTopicMute` |",
                                         "| `kFromPanel` | `kAppServer` | `kTopicMute`, `kTopicVolume` |"),
                                    ["kFromPanel: kTopicVolume is no row of this source"]),
        "source without a row": (edit(PAGE, "| `hwm/Parser.cpp` | `kFromBeat` | - | `kTopicBeat` |\n", ""),
                                 ["source kFromBeat (kTopicBeat) has no row"]),
        "row added in the code": (edit("hwm/Parser.cpp", "};", "    {kTopicBeat, &cParser::OnBeat, kFromPanel},\n};"),
                                  ["kFromPanel: kTopicBeat is missing"]),
        "endpoint nobody connects": (edit(PAGE, "| `kFromPanel` | `kAppServer` |", "| `kFromPanel` | `kStatesPort` |"),
                                     ["kStatesPort is under no row's \"Connects to\""]),
        "frame figure wrong": (edit(README, "256 bytes towards", "4 KiB towards"),
                               ["README.md:4: 4 KiB stands for kMqPubLimits, whose frame limit is 256 bytes"]),
        "frame figure in bytes": (edit(README, "1 MiB from", "1048576 bytes from"), []),
        "frame figure of the sentence before": (edit(README, "256 bytes towards a\n  publisher,",
                                                     "256 bytes. A\n  publisher,"),
                                                ["README.md:4: kMqPubLimits follows no size figure"]),
        "frame limit not stated": (edit(README, ", `kMqSendLimits`", ""),
                                   ["kMqSendLimits's frame limit is not stated"]),
        "no such limits": (edit(README, "`kMqDocLimits`", "`kMqDocumentLimits`"),
                           ["kMqDocumentLimits is no MqLimits constant", "kMqDocLimits's frame limit is not stated"]),
        "frame limit changed in the code": (edit(LIMITS_HEADER, "{4 * 1024,", "{8 * 1024,"),
                                            ["README.md:5: 4 KiB stands for kMqSendLimits, whose frame limit is 8 KiB"]),
        "frame figure wrong on the page": (edit(PAGE, "| - | `kTopicBeat` |\n",
                                                "| - | `kTopicBeat` |\n\nPublishers take 128 bytes, `kMqPubLimits`.\n"),
                                           ["docs/ARCHITECTURE.md:14: 128 bytes stands for kMqPubLimits"]),
    }
    failures = 0
    for name, (extra, expected) in cases.items():
        with rulescan.planted_tree({**clean, **extra}, "check-runtime-doc-") as tree:
            found = problems_of(tree)
            ok = (not found) if not expected else (
                len(found) == len(expected) and all(any(e in f for f in found) for e in expected))
            failures += rulescan.report_case(name, ok, found)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(rulescan.main(__doc__, run, self_test))
