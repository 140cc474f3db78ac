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
  constants (README.md and the page)
      A page that restates a constant writes its name beside its figure:
      "for 3 s (`kMqHandshakeLimitMs`)", "100 ms after they came,
      `kMqSeenAfter`", "256 bytes towards a publisher, `kMqPublisherLimits`".
      The constants whose figures are read are the messaging core's: those
      defined const or constexpr in the source files directly in
      Middleware/Common/AppLib/Include, Middleware/Common/AppLib and
      Middleware/Common/Utility/Logger, with an integer expression (numbers,
      + - * / << >>, casts such as size_t{48}, sizeof of a fixed-width
      integer, other such constants), a std::chrono duration
      (std::chrono::milliseconds(100), seconds(1), milliseconds kX{10}) or
      an MqLimits value (its frame limit, the first figure). An integer named
      ...Ms, ...Ns or ...Seconds is a duration in that unit. A class's
      static member is named with or without its class
      (`cMqPeerSource::kScanGapLeast` or `kScanGapLeast`); a name that
      several classes define with different values needs its class when a
      figure stands for it.
      For every backticked constant name (k followed by a capital) of
      README.md and the page:
        - its figure is the last figure before it: after the previous
          backticked text and after the end of the sentence, list item,
          paragraph or table cell; inside the parenthesis that holds the
          name when words stand in it before the name ("(at most once per
          `kX`)" has none), and never inside an aside closed before it
          ("8 connections (2 idle) of a publisher (`kX`)" is 8). Failing
          that, a figure in a parenthesis right after it ("`kX` (70)").
          A figure is a number ("1 024" and "0.5" too) with an optional
          unit: bytes, KiB, MiB, GiB, ms, s, seconds; "a second" is 1 s,
          "half a second" 0.5 s, and "2 a second" the number 2;
        - a figure must equal its constant's value in the figure's unit
          (3 s for 3000 of kMqHandshakeLimitMs, 8 KiB for 8 * 1024); a
          duration's figure carries a time unit and only a duration's does;
          an MqLimits constant's figure is a size, and README.md must state
          every MqLimits constant;
        - a name with no figure, and one of another constant (a text, an
          enumerator, a constant outside the core), is only checked to
          exist: product code must name it outside comments and texts.

Each disagreement is printed as "<page>:<line>: ..." (the page's row, or
its table when a row is missing).

    tools/check-runtime-doc.py [--root DIR]
    tools/check-runtime-doc.py --self-test
"""

import os
import re
import sys
from fractions import Fraction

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
SIZE_UNITS = {"byte": 1, "bytes": 1, "KiB": 1 << 10, "MiB": 1 << 20, "GiB": 1 << 30}
# The messaging core, whose constants' figures the pages may state: the
# source files directly in these folders.
CORE_FOLDERS = ("Middleware/Common/AppLib/Include", "Middleware/Common/AppLib",
                "Middleware/Common/Utility/Logger")
DOCS = (README, PAGE)
DOC_CONSTANT = re.compile(r"`((?:\w+::)*)(k[A-Z]\w*)`")
CODE_SPAN = re.compile(r"`[^`\n]+`")
FENCE = re.compile(r"^```.*?^```", re.M | re.S)
CODE_LITERAL = re.compile(r"\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'")
# A constant's definition: "kName = <expression>;" or "kName{<values>};",
# taken when its declaration says const or constexpr.
DEFINITION = re.compile(r"\b(k[A-Z]\w*)\s*(?:=((?:[^;{}]|\{[^{};]*\})*)|\{([^{};]*)\})\s*;")
ARITHMETIC_TYPE = r"\b(?:u?int\d+_t|size_t|ssize_t|unsigned|int|long|short|char)"
CAST = re.compile(r"(?:std::)?(?:u?int\d+_t|size_t|unsigned|int|long)\s*[{(]\s*([^(){}]*?)\s*[)}]")
SIZEOF = re.compile(r"\bsizeof\s*\(\s*(?:std::)?u?int(8|16|32|64)_t\s*\)")
CHRONO = re.compile(r"(?:std::)?chrono::(\w+)\s*[({]([^(){}]*)[)}]")
DURATION_UNITS = {"nanoseconds": Fraction(1, 10 ** 9), "microseconds": Fraction(1, 10 ** 6),
                  "milliseconds": Fraction(1, 1000), "seconds": Fraction(1), "minutes": Fraction(60),
                  "hours": Fraction(3600)}
# An integer constant named so counts these (kMqHandshakeLimitMs: ms).
NAMED_UNITS = {"Ns": Fraction(1, 10 ** 9), "Ms": Fraction(1, 1000), "Seconds": Fraction(1)}
# A figure of a page: a number ("1 024" and "0.5" too) with an optional
# unit, or "a second" / "half a second"; "2 a second" is the rate 2.
FIGURE = re.compile(r"(?<![\w.\-/])(?P<number>\d{1,3}(?: \d{3})+(?!\d)|\d+(?:\.\d+)?)(?![\w]|\.\d)"
                    r"(?:\s+(?P<unit>bytes?|KiB|MiB|GiB|ms|milliseconds?|s|seconds?|(?:a|per)\s+second)\b)?"
                    r"|(?<![\w])(?P<half>half\s+)?a\s+second\b")
FIGURE_UNITS = {**{unit: ("size", scale) for unit, scale in SIZE_UNITS.items()},
                "ms": ("time", Fraction(1, 1000)), "millisecond": ("time", Fraction(1, 1000)),
                "milliseconds": ("time", Fraction(1, 1000)), "s": ("time", Fraction(1)),
                "second": ("time", Fraction(1)), "seconds": ("time", Fraction(1))}
# Where a sentence, a list item, a paragraph or a table cell ends.
SENTENCE_END = re.compile(r"[.!?](?=\s)|\n[ \t]*\n|\n[ \t]*[-*] |\n#|\|")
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


# {(root, file): its code without comments} of the run under way: several
# checks read the same files.
STRIPPED = {}


def stripped(root, rel):
    if (root, rel) not in STRIPPED:
        STRIPPED[(root, rel)] = strip_comments(read(root, rel))
    return STRIPPED[(root, rel)]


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
    text = stripped(root, rel)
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


class Value:
    """A constant's value as the docs may state it: kind "number" (a count or
    a size in bytes), "time" (seconds), "frame" (an MqLimits constant's frame
    limit, in bytes) or "unread" (a form this check cannot evaluate)."""

    def __init__(self, kind, amount, where, owner):
        self.kind, self.amount, self.where, self.owner = kind, amount, where, owner

    def key(self):
        return self.kind, self.amount


def blank_literals(text):
    """Code text with the insides of its string and character literals
    blanked (offsets kept), so that no brace or name in a text counts."""
    def blank(m):
        return m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1]
    return CODE_LITERAL.sub(blank, text)


def clean_code(root, rel):
    return blank_literals(stripped(root, rel))


def class_bodies(text):
    """[(start, end, class name)] of the class and struct bodies of text."""
    stack, bodies = [], []
    for m in re.finditer(r"[{}]", text):
        if m.group() == "{":
            head = re.search(r"\b(?:class|struct)\s+(\w+)[^;{}()]*$", text[max(0, m.start() - 300):m.start()])
            stack.append((m.start(), head.group(1) if head else None))
        elif stack:
            start, name = stack.pop()
            if name:
                bodies.append((start, m.start(), name))
    return bodies


def owner_at(bodies, pos):
    """The innermost class whose body holds pos, or None."""
    holding = [(start, name) for start, end, name in bodies if start < pos < end]
    return max(holding)[1] if holding else None


def integer_of(expr, known=None):
    """The value of a constant integer expression of the code (numbers, +, -,
    *, /, <<, >>, parentheses, casts such as size_t{48}, sizeof of a
    fixed-width integer, and the names in known), or None for any other."""
    expr = SIZEOF.sub(lambda m: str(int(m.group(1)) // 8), expr.strip())
    expr = CAST.sub(r"(\1)", expr)
    expr = re.sub(r"(?<=\d)[uUlL]+\b", "", expr)
    expr = re.sub(r"\b(?:\w+::)*(k[A-Z]\w*)\b",
                  lambda m: str((known or {}).get(m.group(1), "?")), expr)
    if not re.fullmatch(r"[\d\s+*/()<>-]+", expr):
        return None
    try:
        value = eval(expr.replace("/", "//"), {"__builtins__": {}})  # digits and operators only
    except (SyntaxError, ZeroDivisionError, ValueError):
        return None
    return value if isinstance(value, int) else None


def value_of(head, expr, braced, known):
    """(kind, amount) of a constant from its declaration's head (type), its
    initialiser and whether that was braced; None for a constant that is no
    figure (a text, a structure)."""
    if re.search(r"\b(?:char|bool|string|string_view)\b", head):
        return None
    if re.search(r"\bMqLimits\s*$", head):
        return "frame", integer_of(expr.split(",")[0], known) if braced else None
    duration = re.search(r"\bchrono::(\w+)\s*$", head) if braced else CHRONO.fullmatch(expr.strip())
    if duration is not None:
        unit = DURATION_UNITS.get(duration.group(1))
        count = integer_of(expr if braced else duration.group(2), known)
        return ("time", count * unit) if unit is not None and count is not None else ("unread", None)
    if braced and not re.search(ARITHMETIC_TYPE + r"\s*$", head):
        return None
    number = integer_of(expr, known)
    return ("number", number) if number is not None else ("unread", None)


def core_files(root):
    files = []
    for folder in CORE_FOLDERS:
        path = os.path.join(root, folder)
        if os.path.isdir(path):
            files += [f"{folder}/{f}" for f in sorted(os.listdir(path)) if f.endswith(rulescan.SOURCE_SUFFIXES)]
    return files


def core_constants(root):
    """{name: [Value]} of the messaging core's constants that hold a figure;
    a name the code defines in several classes has a Value per class."""
    constants, known = {}, {}
    for rel in core_files(root):
        text = clean_code(root, rel)
        bodies = class_bodies(text)
        for m in DEFINITION.finditer(text):
            start = max(text.rfind(c, 0, m.start()) for c in ";{}") + 1
            head = re.sub(r"^[ \t]*#.*$", "", text[start:m.start()], flags=re.M)  # no preprocessor lines
            if not re.search(r"\bconst(?:expr)?\b", head):
                continue
            braced = m.group(3) is not None
            value = value_of(head, m.group(3) if braced else m.group(2), braced, known)
            if value is None:
                continue
            kind, amount = value
            name = m.group(1)
            if kind == "number":
                known[name] = amount
                unit = next((u for suffix, u in NAMED_UNITS.items() if name.endswith(suffix)), None)
                if unit is not None:
                    kind, amount = "time", amount * unit
            where = f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"
            constants.setdefault(name, []).append(Value(kind, amount, where, owner_at(bodies, m.start())))
    return constants


def code_names(root, wanted):
    """The names of wanted that product code names (outside comments and
    texts)."""
    if not wanted:
        return set()
    pattern = re.compile(r"\b(" + "|".join(sorted(wanted, key=len, reverse=True)) + r")\b")
    found = set()
    for rel in rulescan.scan(root):
        if not rulescan.is_test_code(rel) and not rel.startswith(NOT_PRODUCT):
            found |= set(pattern.findall(clean_code(root, rel)))
    return found


def doc_text(root, rel):
    """A page's text with its fenced code blocks blanked (lines kept)."""
    return FENCE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), read(root, rel))


def figure_of(m):
    """(kind, amount, text) of a FIGURE match."""
    text = " ".join(m.group(0).split())
    if m.group("number") is None:
        return "time", Fraction(1, 2) if m.group("half") else Fraction(1), text
    amount = Fraction(m.group("number").replace(" ", ""))
    unit = m.group("unit")
    unit = " ".join(unit.split()) if unit else None
    if unit in FIGURE_UNITS:
        kind, scale = FIGURE_UNITS[unit]
        return kind, amount * scale, text
    return "number", amount, text  # none, or a rate: "2 a second"


def figure_before(text, start, end):
    """The last figure of text[start:end] after its last sentence's end, and
    within the parenthesis that holds end when words stand in it before end;
    figures in asides closed before end left out. None when there is none."""
    bound = max([start] + [m.end() for m in SENTENCE_END.finditer(text, start, end)])
    segment = text[bound:end]
    while True:
        shorter = re.sub(r"\([^()]*\)", lambda m: " " * len(m.group(0)), segment)
        if shorter == segment:
            break
        segment = shorter
    opened = segment.rfind("(")
    if opened >= 0 and segment[opened + 1:].strip():
        segment = segment[opened + 1:]
    figures = list(FIGURE.finditer(segment))
    return figure_of(figures[-1]) if figures else None


def figure_after(text, end):
    """The figure of a parenthesis right after a name: "`kName` (70)"."""
    m = re.match(r"[ \t]*\(\s*(" + FIGURE.pattern + r")\s*\)", text[end:end + 80])
    return figure_of(FIGURE.search(m.group(1))) if m else None


def size_text(size):
    for unit in ("GiB", "MiB", "KiB"):
        if size % SIZE_UNITS[unit] == 0:
            return f"{size // SIZE_UNITS[unit]} {unit}"
    return f"{size} bytes"


def shown(value, figure_kind):
    """A constant's value as the page would write it beside a figure of
    figure_kind."""
    if value.kind == "time":
        return f"{value.amount} s" if value.amount.denominator == 1 else f"{value.amount * 1000} ms"
    return size_text(value.amount) if figure_kind == "size" else str(value.amount)


def figure_problem(name, value, figure):
    """What is wrong with figure (kind, amount, text) standing for the
    constant name of value; None when it is that constant's."""
    kind, amount, text = figure
    if value.kind == "frame":
        if kind != "size":
            return f"{name} follows no size figure (write \"{size_text(value.amount)} ..., `{name}`\")"
        if amount != value.amount:
            return f"{text} stands for {name}, whose frame limit is {size_text(value.amount)}"
        return None
    if value.kind == "time" and kind != "time":
        return f"{text} stands for {name}, a duration of {shown(value, kind)}: write its unit"
    if value.kind == "number" and kind == "time":
        return f"{text} stands for {name}, which is {value.amount}, no duration ({value.where})"
    if amount != value.amount:
        return f"{text} stands for {name}, which is {shown(value, kind)} ({value.where})"
    return None


def constant_problem(name, owner, values, figure, exists):
    """What is wrong with one backticked constant of a page (values: the
    core's definitions of the name, exists: whether product code names it);
    None when nothing is."""
    if owner is not None:
        mine = [v for v in values if v.owner == owner]
        if values and not mine:
            return f"{owner}::{name}: {name} is a member of {', '.join(sorted({str(v.owner) for v in values}))}"
        values = mine
    if not values:
        return None if exists else f"{name} is no constant of the code"
    if len({v.key() for v in values}) > 1:
        if figure is None and values[0].kind != "frame":
            return None
        places = ", ".join(f"{v.owner}::{name}" if v.owner else name for v in values)
        return f"{name} has several values ({places}): name it with its class"
    value = values[0]
    if value.amount is None:
        return f"{name}'s value ({value.where}) is no plain figure" if figure or value.kind == "frame" else None
    if figure is None:
        return figure_problem(name, value, ("none", None, "")) if value.kind == "frame" else None
    return figure_problem(name, value, figure)


def check_constant_figures(root, problems):
    """A page's figure for a constant of the core is the constant's value,
    and every constant a page names exists."""
    constants = core_constants(root)
    frames = {name for name, values in constants.items() if any(v.kind == "frame" for v in values)}
    if not frames:
        problems.append(f"{LIMITS_HEADER}:1: no MqLimits constant found (has their form changed?)")
    pages = {rel: doc_text(root, rel) for rel in DOCS}
    named = {m.group(2) for text in pages.values() for m in DOC_CONSTANT.finditer(text)}
    exists = code_names(root, named - set(constants))
    stated = set()
    for rel, text in pages.items():
        after = 0
        for span in CODE_SPAN.finditer(text):
            m = DOC_CONSTANT.fullmatch(span.group(0))
            start, after = after, span.end()
            if m is None:
                continue
            owner = m.group(1).rstrip(":").split("::")[-1] or None
            name = m.group(2)
            figure = figure_before(text, start, span.start()) or figure_after(text, span.end())
            problem = constant_problem(name, owner, constants.get(name, []), figure, name in exists)
            if problem:
                problems.append(f"{rel}:{text.count(chr(10), 0, span.start()) + 1}: {problem}")
            if rel == README:
                stated.add(name)
    for name in sorted(frames - stated):
        problems.append(f"{README}:1: {name}'s frame limit is not stated (\"<figure> ..., `{name}`\")")


def problems_of(root):
    STRIPPED.clear()
    with open(os.path.join(root, PAGE), encoding="utf-8") as f:
        page_lines = f.read().split("\n")
    names = endpoint_names(root)
    problems = []
    connected = check_endpoints(root, page_lines, names, problems)
    check_dispatch(root, page_lines, names, connected, problems)
    check_constant_figures(root, problems)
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
                        "constexpr MqLimits kMqDocLimits{1024 * 1024, 64};\n"
                        "constexpr int kMqHandshakeLimitMs = 3000;\n"),
        "Middleware/Common/AppLib/Include/MqPeerLedger.h": (
            "#include <string>\nconstexpr size_t kMqProcessPeers = 8;\n"
            "constexpr size_t kMqSourceBudget = 8 * 1024; // 8 KiB\n"
            "constexpr unsigned kMqSourceConnectsPerSecond = 2;\n"
            "constexpr size_t kMqPublisherPeers = 128;\n"
            "constexpr auto kMqSeenAfter = std::chrono::milliseconds(100);\n"
            "constexpr auto kMqSubscribeGrace = std::chrono::seconds(1);\n"
            "// constexpr auto kScanEvery = std::chrono::milliseconds(5); a comment defines nothing\n"),
        "Middleware/Common/AppLib/Include/MqPeerSource.h": (
            "class cMqPeerSource\n{\npublic:\n    const char* Name() const { return \"}\"; }\n"
            "    static constexpr auto kScanGapLeast = std::chrono::milliseconds(10);\n};\n"),
        "Middleware/Common/AppLib/MqHeapCeiling.cpp": (
            "namespace\n{\nconstexpr size_t kMqHeapHeadroom = size_t{48} << 20;\n}\n"
            "constexpr int kMqStopOverdueStatus = 70;\n"),
        "Middleware/Common/AppLib/Include/MqFrames.h": (
            "struct MqMeter\n{\n    static constexpr size_t kFrames = 2 + sizeof(int32_t);\n};\n"
            "struct MqState\n{\n    static constexpr size_t kFrames = 1;\n};\n"),
        "hwm/Ticks.h": "static constexpr std::chrono::milliseconds kTickBudget{10};\n",
        "hwm/tests/TicksTest.cpp": "constexpr int kTestOnly = 1;\n",
        README: ("# Unit\n\n- Frames are limited (1 MiB from every writer, `kMqDocLimits`; 256 bytes towards a\n"
                 "  publisher, `kMqPubLimits`; 4\n  KiB towards a sender, `kMqSendLimits`).\n"
                 "- Peers: a process holds 8 connections (2 idle at most) of a publisher (`kMqProcessPeers`)\n"
                 "  with 8 KiB of subscriptions (`kMqSourceBudget`), then 2 a second\n"
                 "  (`kMqSourceConnectsPerSecond`); a handshake lasts 3 s (`kMqHandshakeLimitMs`), a\n"
                 "  connection is seen 100 ms after it came, `kMqSeenAfter`, and is idle after a second\n"
                 "  (`kMqSubscribeGrace`); 48 MiB of memory (`kMqHeapHeadroom`). Of 64 sources. A\n"
                 "  publisher serves at most `kMqPublisherPeers` connections, a tick at most `kTickBudget`.\n"),
    }
    clean[PAGE] += ("\nA source is read again 10 ms apart at least (`cMqPeerSource::kScanGapLeast`), memory\n"
                    "given back half a second after (at most once per `kMqSubscribeGrace`); an overdue stop\n"
                    "ends with `kMqStopOverdueStatus` (70). A meter message has 6 frames (`MqMeter::kFrames`).\n")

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
                        ["Panel: kStatesFile is no endpoint", "kStatesFile is no constant of the code"]),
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
                           ["kMqDocumentLimits is no constant of the code", "kMqDocLimits's frame limit is not stated"]),
        "frame limit changed in the code": (edit(LIMITS_HEADER, "{4 * 1024,", "{8 * 1024,"),
                                            ["README.md:5: 4 KiB stands for kMqSendLimits, whose frame limit is 8 KiB"]),
        "frame figure wrong on the page": (edit(PAGE, "| - | `kTopicBeat` |\n",
                                                "| - | `kTopicBeat` |\n\nPublishers take 128 bytes, `kMqPubLimits`.\n"),
                                           ["docs/ARCHITECTURE.md:14: 128 bytes stands for kMqPubLimits"]),
        "figure wrong": (edit(README, "8 connections", "6 connections"),
                         ["README.md:6: 6 stands for kMqProcessPeers, which is 8 (Middleware/Common/AppLib/"
                          "Include/MqPeerLedger.h:2)"]),
        "constant changed in the code": (edit("Middleware/Common/AppLib/Include/MqPeerLedger.h",
                                              "milliseconds(100)", "milliseconds(200)"),
                                         ["README.md:9: 100 ms stands for kMqSeenAfter, which is 200 ms"]),
        "a second changed in the code": (edit("Middleware/Common/AppLib/Include/MqPeerLedger.h",
                                              "seconds(1)", "seconds(2)"),
                                         ["README.md:10: a second stands for kMqSubscribeGrace, which is 2 s"]),
        "half a second": (edit(README, "idle after a second", "idle after half a second"),
                          ["half a second stands for kMqSubscribeGrace, which is 1 s"]),
        "seconds for milliseconds": (edit(README, "3 s (", "3000 ms ("), []),
        "kibibytes for a shift": (edit(README, "48 MiB", "49152 KiB"), []),
        "bytes for a product": (edit(README, "8 KiB", "8192 bytes"), []),
        "unit converted, figure wrong": (edit(README, "3 s (", "3 ms ("),
                                         ["3 ms stands for kMqHandshakeLimitMs, which is 3 s"]),
        "duration without its unit": (edit(README, "100 ms after", "100 after"),
                                      ["100 stands for kMqSeenAfter, a duration of 100 ms: write its unit"]),
        "count written as a duration": (edit(README, "8 connections", "8 s"),
                                        ["8 s stands for kMqProcessPeers, which is 8, no duration"]),
        "rate changed in the code": (edit("Middleware/Common/AppLib/Include/MqPeerLedger.h",
                                          "PerSecond = 2", "PerSecond = 4"),
                                     ["2 a second stands for kMqSourceConnectsPerSecond, which is 4"]),
        "figure after the name": (edit(PAGE, "(70)", "(71)"),
                                  ["71 stands for kMqStopOverdueStatus, which is 70"]),
        "figure of a class member": (edit(PAGE, "10 ms apart", "20 ms apart"),
                                     ["20 ms stands for kScanGapLeast, which is 10 ms"]),
        "constant removed": (edit(README, "`kTickBudget`", "`kScanEvery`"), ["kScanEvery is no constant of the code"]),
        "constant of test code only": (edit(README, "`kTickBudget`", "`kTestOnly`"),
                                       ["kTestOnly is no constant of the code"]),
        "constant gone from the code": (edit("hwm/Ticks.h", "kTickBudget", "kTickMost"),
                                        ["kTickBudget is no constant of the code"]),
        "name with no figure": (edit("Middleware/Common/AppLib/Include/MqPeerLedger.h", "Peers = 128", "Peers = 256"),
                                []),
        "member of another class": (edit(PAGE, "`cMqPeerSource::kScanGapLeast`", "`cMqPeerLedger::kScanGapLeast`"),
                                    ["cMqPeerLedger::kScanGapLeast: kScanGapLeast is a member of cMqPeerSource"]),
        "name of several values": (edit(PAGE, "`MqMeter::kFrames`", "`kFrames`"),
                                   ["kFrames has several values (MqMeter::kFrames, MqState::kFrames)"]),
        "class member's figure wrong": (edit(PAGE, "6 frames", "1 frames"),
                                        ["1 stands for kFrames, which is 6"]),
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
