#!/usr/bin/env python3
"""House rules of the messaging, of reading JSON and of showing outside text,
checked on the product code.

  czmq  Only the messaging core (Middleware/Common/AppLib and
        Middleware/Common/Utility/Logger) includes czmq.h or zmq.h or calls
        CZMQ/libzmq functions (zsock_*, zmsg_*, zframe_*, zloop_*, zstr_*,
        zsys_*, zmq_*, ...). Naming their handle types (zsock_t*, zloop_t*)
        to hold or pass what the core made is allowed.
  names Every endpoint name, port and topic that crosses a process boundary
        comes from Middleware/Common/AppLib/Include/MqNames.h. Found by
        heuristics on the code without its comments:
          - a string literal ending in ".ipc" (a local endpoint name);
          - a string literal holding "tcp://", "ipc://" or "udp://" (an
            endpoint text built by hand instead of by MqEndpoint.h);
          - a number passed to a call that binds or connects over TCP/UDP or
            builds an endpoint (*Tcp*, *Udp*, *Endpoint*), or a port constant
            (a name holding "Port") given a number of 1024 and above;
          - a topic: anywhere, a string literal that is a topic of MqNames.h
            or one of its topic prefixes with the rest ("ProbeMeterData-1");
          - a front-panel program's name (the kApp* names of MqNames.h:
            "Switch" carries them, the heartbeat keys them), anywhere;
            and a string literal in a topic family's form (App, Hwm, Fp, Hb,
            Sys, Si, IOMX, MX, GPI, Probe, Dolby, Lc1, Stream, then a capital
            or digit) passed to a call that sends, publishes or subscribes,
            compared with a topic, or given to a constant named *Topic*.
  json  Every RapidJSON parse names kParseIterativeFlag among its flags: the
        recursive parser runs off the stack on a document nested deeply
        enough, and every text product code parses comes from outside it (a
        message, a file, a setting). Found on the code without its comments:
          - a member call Parse<...>, ParseInsitu<...> or ParseStream<...>
            whose template arguments lack kParseIterativeFlag;
          - ParseInsitu(...) or ParseStream(...) without template arguments
            (RapidJSON's default flags);
          - Parse(...) without template arguments on a name declared in the
            file or in a file of the same name (its header) as a RapidJSON
            Document, GenericDocument, Reader or GenericReader (by value,
            pointer, reference or smart pointer), or on a temporary
            Document().

  shown Text from outside the program reaches a console or a log only through
        LogShownText (Middleware/Common/Utility/Logger/LogText.h), which
        bounds it and makes control characters and ill-formed UTF-8 visible.
        Found where the code names such text the way this tree does: an
        argument of a console or log writer (printf, fprintf, fputs, puts,
        Logger::Fprintf and the Logger's level operations, the SITE_* call-site
        macros, the front panels' FpZuzError/FpZevError/FpConsoleLine, the
        publishers' CONSOLE, CARD_LOG and FILE_LOG, the rate-limited forms of
        these (*_LIMITED), g_print/g_printerr) that is, whole, one of the names of
        received text (topic, pTopic, data, pData, text, pText, payload,
        json, pJson, reason, definition; alone, as the last member of a
        chain, or with .c_str()/.data(), also inside FpShown()), or a JSON document's string
        (...GetString()). Those names stay reserved for outside text in
        logging code: a local text gets a name of its own.
  keys  Every key, word and code of a document that crosses programs comes
        from its message home beside the names header
        (Middleware/Common/AppLib/Include/Mq*.h: the constexpr texts of each,
        and its codes: the constexpr integers of fixed width). Found outside
        the homes where a string literal that is such a text is
          - an argument of a call that writes or reads a JSON document's
            member (RapidJSON's Key, Member lookups and AddMember, the tree's
            Read*, Member, Has, CopyString* and the writers' Int, Bool, Text,
            ... members);
          - a subscript (doc["Key"]);
          - the whole value of a constant (const char* kKey = "Key",
            constexpr char kKey[] = "Key", const std::string kKey{"Key"}), or
            an element of a constant's list that also names a home's constant
            ({"Count", mqpanel::kOriginFromFp});
          - an argument of a call that formats a text (snprintf, ...) whose
            format puts a text in double quotes ("{\"%s\" : %u}");
        and where such a text is a member's name inside a literal text
        ("{\"Key\":%d}", R"({"Key":1})"). A home's text is also found
          - as a whole argument, or one branch of a conditional argument,
            of a call that neither shows, logs nor formats it
            (SendCommand("Start"), SetText(s.Codec, on ? "D" : x); not
            tr(), QStringLiteral(), setText(), *Log*(), printf(), ...);
          - compared (codec == "E") or given as a value (v = "Unknown");
          - in a list of texts, in a file that includes its home;
        a key of digits ("0") only where a key is.
        A home's code is found
          - declared again with its name and value (constexpr int16_t
            kSwitchPressed = 2), or under another name that shares a word
            of its own, one its family does not share (constexpr int kHeld =
            3), or, for a sentinel of 100 and more from zero, any word
            (constexpr int16_t kNoLevel = -9900); 0 and 1, where every flag
            and count starts, only under their own names;
          - bare where its field is, when its home declares it in a family:
            codes declared one after the other whose names share leading
            words (kCodecModePcm, kCodecModeDolbyE, ...: CodecMode). Found
            as a case of a switch on a name holding the family's letters
            (switch (status.CodecMode) { case 2: }), compared with such a
            name (hdrStatus == 1) or given to it (s.CodecMode = 5).
  connect
        The front panels check a group of Qt connections with FpConnect
        (frontpanel/common/messaging/FpConnect.h), which makes every
        connection of the group and remembers a failure. A connect(...)
        joined to another condition by && or || stops at the first failure
        and leaves the rest of the group unmade.

Test code is outside every rule: tests/, testing/, testkit/ and fuzz/
folders, *Bench.cpp and testsupport/ use raw libzmq as the harness (a fake
peer, a raw subscriber) and spell the names literally as the outside facts
they check MqNames.h against. tools/house-rules-allow.txt lists the few
literals of product code that are right as they stand, each with its reason.

    tools/check-house-rules.py [--root DIR] [--allow FILE]
    tools/check-house-rules.py --self-test
"""

import argparse
import fnmatch
import os
import re
import sys

import rulescan

CORE = ("Middleware/Common/AppLib/", "Middleware/Common/Utility/Logger/")
NAMES_HEADER = "Middleware/Common/AppLib/Include/MqNames.h"
FRONT_PANELS = "frontpanel/"

CZMQ_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](czmq|zmq)\.h[>"]', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CZMQ_FAMILIES = ("zsock zmsg zframe zloop zstr zsys zmq zpoller zactor zhash zhashx zlist zlistx zconfig "
                 "zchunk zcert zcertstore zclock zuuid zdir zfile zarmour zproc ztimerset ztrie zrex "
                 "ziflist zbeacon zauth zmonitor zproxy zgossip zdigest").split()
CZMQ_CALL = re.compile(r"\b(?:%s)_(\w+)\s*\(" % "|".join(CZMQ_FAMILIES))
TOPIC_FAMILIES = re.compile(r"^(App|Hwm|Fp|Hb|Sys|Si|IOMX|MX|GPI|Probe|Dolby|Lc1|Stream)[A-Z0-9_%-][\w%-]*$")
# Calls whose string arguments are topics on the wire.
TOPIC_CALL = re.compile(r"(Send|Publish|Subscribe|Subs|Unsubscribe|Topic)", re.I)
ENDPOINT_CALL = re.compile(r"(Tcp|Udp|Endpoint)", re.I)
# Console and log writers (called by name) and the Logger's operations
# (called as members).
LOG_WRITERS = {"printf", "fprintf", "fputs", "puts", "Fprintf", "FpZuzError", "FpZevError", "FpConsoleLine",
               "FP_CONSOLE_LIMITED", "PRINTF_LIMITED", "LOG_LIMITED_THROUGH", "CONSOLE", "CONSOLE_LIMITED", "CARD_LOG",
               "CARD_LOG_LIMITED", "FILE_LOG", "g_print", "g_printerr"}
LOG_MEMBERS = {"Critical", "Error", "Warn", "Info", "Debug", "Notify"}
OUTSIDE_NAMES = {"topic", "pTopic", "data", "pData", "text", "pText", "payload", "json", "pJson", "reason",
                 "definition"}
# The helper itself and the writers it serves show text they were given.
SHOWN_EXEMPT = ("Middleware/Common/Utility/Logger/",)
ENDPOINT_TEXT = re.compile(r"^(tcp|ipc|udp)://")
IPC_NAME = re.compile(r"^[\w%.+-]+\.ipc$")
NAMES_TOPIC = re.compile(r'\bkTopic\w*\s*=\s*"([^"]*)"')
NAMES_TOPIC_PREFIX = re.compile(r'\bkTopic\w*Prefix\s*=\s*"([^"]*)"')
NAMES_PROGRAM = re.compile(r'\bkApp\w*\s*=\s*"(\w+)"')
# The message homes beside the names header: each holds its documents' keys.
HOMES_DIR = "Middleware/Common/AppLib/Include/"
HOME_FILE = re.compile(r"^Mq\w+\.h$")
HOME_KEY = re.compile(r'\bconstexpr\s+const\s+char\s*\*\s*k\w+\s*=\s*"([^"]+)"')
# A code of a message: a constant of a fixed-width integer type (a switch
# code, a data type, a sentinel level), its name and its value.
HOME_CODE = re.compile(r'\bconstexpr\s+(?:const\s+)?u?int(?:8|16|32|64)_t\s+(k\w+)\s*=\s*(-?(?:0[xX][0-9a-fA-F]+|\d+))'
                       r'[uUlL]*\s*;')
# Calls that take a JSON document's key: RapidJSON's and this tree's readers
# and writers.
KEY_CALL = re.compile(r"^(Key|Member|ObjectMember|ArrayMember|FindMember|HasMember|Has|RemoveMember|AddMember|"
                      r"Read[A-Z]\w*|Int|Uint|Int64|Uint64|Bool|Text|Double|Uint8Array|Int16Array|BeginObject|"
                      r"IntMember|TextMember|WordMember|IntegerMember|CopyStringMember|CopyString|TrueFlag|IsTrue)$")

# Calls that format a text from their arguments.
FORMAT_CALL = re.compile(r"^(snprintf|sprintf|vsnprintf|asprintf|g_strdup_printf|g_snprintf)$")
# Calls whose text is shown or logged, not sent: Qt's texts and labels, and
# any call named for a log or a console.
SHOWN_CALL = re.compile(r"^(tr|QT_TR_NOOP|QStringLiteral|QLatin1String|QString|setText|setTitle|SetTitle|"
                        r"setWindowTitle|setToolTip|setPlaceholderText|addButton|addItem|setObjectName)$|"
                        r"(Log|LOG|Print|PRINT|Console|CONSOLE|Debug|DEBUG|Trace|Warn|Error|ERROR)")
# A text's neighbours when it stands whole as a call's argument, or as one
# branch of a conditional argument (Send(on ? "Start" : "Stop")).
ARGUMENT_BEFORE = ("(", ",", "?", ":")
ARGUMENT_AFTER = (")", ",", ":")
# Codes of one field share a name's leading words (kCodecModePcm,
# kCodecModeDolbyE, ...): a family at least this long names its field.
FAMILY_MIN_LENGTH = 4
# A code this far from zero is a sentinel (-9900, -990): another name for it
# needs only a word in common with the home's.
SENTINEL_MIN = 100
# A placeholder in double quotes in a format: \"%s\".
QUOTED_PLACEHOLDER = re.compile(r'\\"%[-+ #0-9.]*[a-z]*[sdiu]\\"')
# A member's name inside a text: {\"Key\":%d} in a literal, {"Key":1} in a
# raw one.
TEXT_KEY = re.compile(r'(?:\\"|(?<!\\)")([^"\\]+)(?:\\"|")\s*:')


def is_test_code(path):
    return path.split("/")[0] == "testsupport" or rulescan.is_test_code(path)


def tokens(text):
    """The code's tokens without its comments: (kind, value, line) with kind
    "str" (the literal's text, adjacent literals joined), "num", "id",
    "punct" or "pp" (a whole preprocessor line)."""
    out = []
    i, line, n = 0, 1, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if c == "#" and at_line_start:
            end = i
            while True:
                nl = text.find("\n", end)
                if nl < 0:
                    nl = n
                if nl > 0 and text[nl - 1] == "\\" and nl < n:
                    end = nl + 1
                    continue
                break
            out.append(("pp", text[i:nl], line))
            line += text.count("\n", i, nl)
            i = nl
            continue
        at_line_start = False
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 32])
        if m:
            close = ")" + m.group(1) + '"'
            start = i + m.end()
            end = text.find(close, start)
            end = n if end < 0 else end
            add_string(out, text[start:end], line)
            line += text.count("\n", i, end)
            i = end + len(close)
            continue
        m = re.match(r'(?:u8|u|U|L)?"', text[i:i + 3])
        if m:
            j = i + m.end()
            value = []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n:
                    value.append(text[j:j + 2])
                    j += 2
                    continue
                if text[j] == "\n":
                    break
                value.append(text[j])
                j += 1
            add_string(out, "".join(value), line)
            i = j + 1
            continue
        if c == "'":
            m = re.match(r"'(\\.|[^'\\])*'", text[i:])
            i += m.end() if m else 1
            continue
        m = re.match(r"[A-Za-z_]\w*", text[i:i + 256])
        if m:
            out.append(("id", m.group(0), line))
            i += m.end()
            continue
        m = re.match(r"\.?\d[\w.']*", text[i:i + 64])
        if m:
            out.append(("num", m.group(0), line))
            i += m.end()
            continue
        m = re.match(r"==|!=|::|->", text[i:i + 2])
        out.append(("punct", m.group(0) if m else c, line))
        i += m.end() if m else 1
    return out


def add_string(out, value, line):
    if out and out[-1][0] == "str" and out[-1][3]:
        kind, prev, first, _ = out[-1]
        out[-1] = ("str", prev + value, first, True)
    else:
        out.append(("str", value, line, True))


def normalise(toks):
    return [t[:3] for t in toks]


def as_number(text):
    try:
        return int(text.replace("'", "").rstrip("uUlL"), 0)
    except ValueError:
        return None


def names_topics(root):
    """(the topics of MqNames.h, its topic prefixes: "ProbeMeterData-" ...,
    the front-panel programs' names, the message homes' keys, the message
    homes' codes, the families of their codes)."""
    keys, codes, families = home_keys(root)
    path = os.path.join(root, NAMES_HEADER)
    if not os.path.exists(path):
        return set(), [], set(), keys, codes, families
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    topics = {v for v in NAMES_TOPIC.findall(text) if v}
    return (topics, [v for v in NAMES_TOPIC_PREFIX.findall(text) if v], set(NAMES_PROGRAM.findall(text)),
            keys, codes, families)


def home_keys(root):
    """({key: the home headers that define it}, {(code name, value): the home
    headers that define it}, {family: {value: (code name, home header)}}) of
    the message homes."""
    keys, codes, families = {}, {}, {}
    folder = os.path.join(root, HOMES_DIR)
    if not os.path.isdir(folder):
        return keys, codes, families
    for name in sorted(os.listdir(folder)):
        if not HOME_FILE.match(name) or HOMES_DIR + name == NAMES_HEADER:
            continue
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for key in HOME_KEY.findall(text):
            if name not in keys.setdefault(key, []):
                keys[key].append(name)
        for code, value in HOME_CODE.findall(text):
            number = as_number(value.lstrip("-"))
            if number is not None:
                codes.setdefault((code, -number if value.startswith("-") else number), []).append(name)
        for family, members in code_families(text):
            for code, number in members:
                families.setdefault(family, {}).setdefault(number, (code, name))
    return keys, codes, families


def name_words(name):
    """The words of a name, without a constant's k: kCodecModeDolbyE ->
    ["Codec", "Mode", "Dolby", "E"]."""
    if re.match(r"^k[A-Z0-9]", name):
        name = name[1:]
    return re.findall(r"[A-Z0-9]+(?![a-z])|[A-Z]?[a-z]+|\d+", name)


def common_words(names):
    """The leading words all the names share."""
    lists = [name_words(n) for n in names]
    shared = []
    for words in zip(*lists):
        if any(w != words[0] for w in words):
            break
        shared.append(words[0])
    return shared


def code_families(text):
    """The families of a home's codes: each run of codes declared one after
    the other whose names share their leading words (kSwitchNone,
    kSwitchPressed, ... : "Switch"), as (family, [(code name, value)]), the
    family at least FAMILY_MIN_LENGTH letters long."""
    out, run = [], []

    def close():
        family = "".join(common_words([c for c, _ in run])) if len(run) > 1 else ""
        if len(family) >= FAMILY_MIN_LENGTH:
            out.append((family, list(run)))

    for declaration in re.finditer(r"\bconstexpr\b[^;]*;", text):
        m = HOME_CODE.search(declaration.group(0))
        number = as_number(m.group(2).lstrip("-")) if m else None
        if number is None:
            close()
            run = []
            continue
        member = (m.group(1), -number if m.group(2).startswith("-") else number)
        if run and not common_words([c for c, _ in run] + [member[0]]):
            close()
            run = []
        run.append(member)
    close()
    return out


def is_known_topic(value, known):
    """A topic of MqNames.h, or one of its topic prefixes with the rest."""
    topics, prefixes = known[0], known[1]
    return value in topics or any(value.startswith(p) and len(value) > len(p) for p in prefixes)


def is_topic(value, known):
    return is_known_topic(value, known) or bool(TOPIC_FAMILIES.match(value))


def check_file(rel, text, known, found):
    """Appends (rule, rel, line, literal, message) for each broken rule."""
    toks = normalise(tokens(text))
    in_core = rel.startswith(CORE)
    in_home = rel.startswith(HOMES_DIR) and bool(HOME_FILE.match(rel[len(HOMES_DIR):]))
    if not in_core:
        for kind, value, line in toks:
            if kind == "pp" and CZMQ_INCLUDE.match(value):
                header = CZMQ_INCLUDE.match(value).group(1) + ".h"
                found.append(("czmq", rel, line, header, f"includes {header}: only the messaging core calls CZMQ"))
        for idx, (kind, value, line) in enumerate(toks):
            if kind == "id" and idx + 1 < len(toks) and toks[idx + 1][1] == "(":
                m = CZMQ_CALL.match(value + "(")
                if m and not value.endswith("_t"):
                    if idx > 0 and toks[idx - 1][1] in ("->", "."):
                        continue  # a member of our own that happens to share the prefix
                    found.append(("czmq", rel, line, value,
                                  f"calls {value}(): only the messaging core calls CZMQ/libzmq"))
    if not rel.startswith(SHOWN_EXEMPT):
        check_shown(rel, toks, found)
    if rel.startswith(FRONT_PANELS):
        check_connect_chains(rel, toks, found)
    if rel == NAMES_HEADER:
        return
    included = {os.path.basename(m.group(1)) for kind, value, _ in toks if kind == "pp"
                for m in [INCLUDE.match(value)] if m}
    switches = switch_blocks(toks)
    calls = []  # (callee, index) of each open parenthesis
    for idx, (kind, value, line) in enumerate(toks):
        if kind == "punct" and value == "(":
            prev = toks[idx - 1] if idx else ("", "", 0)
            calls.append((prev[1] if prev[0] == "id" else "", idx))
            continue
        if kind == "punct" and value == ")":
            if calls:
                calls.pop()
            continue
        callee, call_at = calls[-1] if calls else ("", -1)
        if kind == "str":
            if IPC_NAME.match(value):
                found.append(("names", rel, line, value, f'endpoint name "{value}" spelled out: use MqNames.h'))
            elif ENDPOINT_TEXT.match(value) and not in_core:
                found.append(("names", rel, line, value,
                              f'endpoint text "{value}" spelled out: build it with MqEndpoint.h from MqNames.h'))
            elif value in known[2]:
                found.append(("names", rel, line, value, f'program name "{value}" spelled out: use MqNames.h'))
            elif (is_known_topic(value, known)
                  or (is_topic(value, known)
                      and (TOPIC_CALL.search(callee) or compared_with_topic(toks, idx) or topic_constant(toks, idx)))):
                found.append(("names", rel, line, value, f'topic "{value}" spelled out: use MqNames.h'))
            elif not in_home:
                check_key_literal(rel, toks, idx, (callee, call_at), known[3], found)
                check_word_literal(rel, toks, idx, callee, (known[3], included), found)
        elif kind == "id" and not in_home:
            check_restated_code(rel, toks, idx, known[4], found)
        elif kind == "num":
            if not in_home:
                check_bare_code(rel, toks, idx, (known[5], switches), found)
            number = as_number(value)
            if number is None or number < 1024:
                continue
            if ENDPOINT_CALL.search(callee):
                found.append(("names", rel, line, value, f"port {value} passed to {callee}(): use MqNames.h"))
            elif port_constant(toks, idx):
                found.append(("names", rel, line, value,
                              f"port constant {toks[idx - 2][1]} = {value}: use MqNames.h"))


def check_key_literal(rel, toks, idx, call, keys, found):
    """Names a home's key that the literal at idx spells out: as the key of a
    JSON call, as a subscript (doc["Key"]), as the whole text of a constant
    (const char* kKey = "Key"), as an argument of a call that formats a text
    (snprintf(t, n, "{\\"%s\\":%d}", "Key", v)), or as a member's name inside
    a text ("{\\"Key\\":%d}", R"({"Key":1})")."""
    kind, value, line = toks[idx]
    callee, call_at = call
    where = None
    if value in keys:
        if KEY_CALL.match(callee):
            where = f"{callee}()"
        elif is_subscript(toks, idx):
            where = "a subscript"
        elif constant_text(toks, idx):
            where = "a constant"
        elif key_list(toks, idx):
            where = "a list of keys"
        elif FORMAT_CALL.match(callee) and formats_quoted_text(toks, call_at):
            where = f"an argument of {callee}()"
    if where:
        found.append(("keys", rel, line, value,
                      f'message key "{value}" spelled out in {where}: use {", ".join(keys[value])}'))
    for key in TEXT_KEY.findall(value):
        if key in keys:
            found.append(("keys", rel, line, key,
                          f'message key "{key}" spelled out in a text: use {", ".join(keys[key])}'))


def formats_quoted_text(toks, open_idx):
    """Whether a literal argument of the call opening at open_idx puts a
    text in double quotes ("{\\"%s\\" : %u}"): a JSON member's name or text."""
    return any(QUOTED_PLACEHOLDER.search(text) for text in call_literals(toks, open_idx))


def call_literals(toks, open_idx):
    """The literals that stand at the top level of the arguments of the call
    whose "(" is at open_idx."""
    out, depth = [], 0
    for j in range(max(open_idx, 0), len(toks)):
        kind, value, _ = toks[j]
        if kind == "punct" and value in "([{":
            depth += 1
        elif kind == "punct" and value in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif kind == "str" and depth == 1:
            out.append(value)
    return out


def is_subscript(toks, idx):
    """Whether the literal at idx is a whole subscript: doc["Key"]."""
    return 0 < idx < len(toks) - 1 and toks[idx - 1][1] == "[" and toks[idx + 1][1] == "]"


def statement_start(toks, idx):
    """The index of the first token of the statement holding idx."""
    j = idx
    while j > 0 and toks[j - 1][1] not in (";", "{", "}"):
        j -= 1
    return j


def constant_text(toks, idx):
    """Whether the literal at idx is the whole value given to a constant in
    its declaration: const char* kKey = "Key"; constexpr char kKey[] =
    "Key"; const std::string kKey{"Key"} or ("Key")."""
    if idx < 3 or idx + 1 >= len(toks):
        return False
    opener, after = toks[idx - 1][1], toks[idx + 1][1]
    closers = {"=": (";", ","), "{": ("}",), "(": (")",)}
    if opener not in closers or after not in closers[opener]:
        return False
    name = toks[idx - 2]
    if opener == "=":
        declared = name[0] == "id" or name[1] == "]"
    else:
        # T name{...} or T name(...), not a call f("Key") nor x = g("Key").
        declared = name[0] == "id" and (toks[idx - 3][0] == "id" or toks[idx - 3][1] in ("*", "&", ">"))
        if toks[idx - 3][1] in ("return", "new", "case"):
            declared = False
    if not declared:
        return False
    start = statement_start(toks, idx - 1)
    return any(v in ("const", "constexpr") for _, v, _ in toks[start:idx])


def key_list(toks, idx):
    """Whether the literal at idx is an element of a constant's flat list
    that also names a home's constant (const char* kKeys[] = {"Count",
    mqpanel::kOriginFromFp}): a list of keys, spelled in part."""
    if idx < 1 or idx + 1 >= len(toks) or toks[idx - 1][1] not in ("{", ",") or toks[idx + 1][1] not in ("}", ","):
        return False
    open_idx = idx - 1
    while open_idx > 0 and toks[open_idx][1] != "{":
        if toks[open_idx][1] in ("}", ";", "(", ")"):
            return False
        open_idx -= 1
    close_idx = idx + 1
    while close_idx < len(toks) and toks[close_idx][1] != "}":
        if toks[close_idx][1] in ("{", ";", "(", ")"):
            return False
        close_idx += 1
    if open_idx < 1 or toks[open_idx - 1][1] not in ("=", "]"):
        return False
    start = statement_start(toks, open_idx)
    if not any(v in ("const", "constexpr") for _, v, _ in toks[start:open_idx]):
        return False
    element = toks[open_idx + 1:close_idx]
    return any(element[j][0] == "id" and element[j][1].startswith("mq") and element[j + 1][1] == "::"
               for j in range(len(element) - 1))


def check_restated_code(rel, toks, idx, codes, found):
    """Names a constant declared with the value of a home's code and its name
    (constexpr int16_t kSwitchPressed = 2) or another name that shares a word
    of it beyond its family's (constexpr int kHeld = 3, constexpr int16_t
    kNoLevel = -9900): the code spelled a second time."""
    kind, name, line = toks[idx]
    if idx + 2 >= len(toks) or toks[idx + 1][1] != "=":
        return
    j, sign = idx + 2, 1
    if toks[j][1] == "-":
        j, sign = j + 1, -1
    if j + 1 >= len(toks) or toks[j][0] != "num" or toks[j + 1][1] not in (";", ","):
        return
    number = as_number(toks[j][1])
    if number is None:
        return
    number *= sign
    start = statement_start(toks, idx)
    if not any(v in ("const", "constexpr") for _, v, _ in toks[start:idx]):
        return
    homes = codes.get((name, number))
    if homes:
        found.append(("keys", rel, line, name, f"message code {name} = {number} restated: use {', '.join(homes)}"))
        return
    if number in (0, 1):
        return  # every flag and count starts so: a name alone does not tell the code
    words = set(name_words(name))
    best, shared = None, 0
    for (code, value), homes in sorted(codes.items()):
        if value != number:
            continue
        # A sentinel far from the small numbers (-9900) is told by any word
        # in common (kNoLevel, kNoSignal); a small code by a word its kin
        # do not share (kHeld, kSwitchHeld; not kSwitchCount).
        telling = set(name_words(code)) if abs(number) >= SENTINEL_MIN else distinguishing_words(code, codes)
        common = len(words & set(name_words(code)))
        if words & telling and common > shared:
            best, shared = (code, homes), common
    if best:
        found.append(("keys", rel, line, name,
                      f"message code {name} = {number} restates {best[0]}: use {', '.join(best[1])}"))


def distinguishing_words(code, codes):
    """The words of a code's name that its neighbours of the same home do not
    all share: Held of kSwitchHeld, beside kSwitchPressed."""
    homes = set(codes.get(next(k for k in codes if k[0] == code), []))
    kin = [c for (c, _), h in codes.items() if c != code and homes & set(h)]
    family = [w for w in name_words(code)]
    shared = set()
    for other in kin:
        common = common_words([code, other])
        if len(common) > len(shared):
            shared = set(common)
    return set(family) - shared


def check_word_literal(rel, toks, idx, callee, homes, found):
    """Names a home's text that the literal at idx spells out where a text
    goes into a message or is read from one: as a whole argument of a call
    that neither shows, logs nor formats it (SendCommand("Start"),
    SetText(s.Codec, "DPlus")), in a comparison (codec == "E"), given to a
    variable (version = "Unknown"), or in a list of texts in a file that
    includes the home (const char* kShown[] = {"Mute", "Dim"})."""
    texts, included = homes
    kind, value, line = toks[idx]
    if value not in texts or value.isdigit() or KEY_CALL.match(callee) or FORMAT_CALL.match(callee):
        return  # a key of digits ("0") names a member, never a word
    before = toks[idx - 1][1] if idx else ""
    after = toks[idx + 1][1] if idx + 1 < len(toks) else ""
    where = None
    if before in ("==", "!=") or after in ("==", "!="):
        where = "in a comparison"
    elif callee and before in ARGUMENT_BEFORE and after in ARGUMENT_AFTER:
        if not SHOWN_CALL.search(callee):
            where = f"given to {callee}()"
    elif before == "=" and after in (";", ",", ")") and idx >= 2 and toks[idx - 2][0] == "id":
        if not constant_text(toks, idx):
            where = "as a value"
    elif before in ("{", ",") and after in ("}", ",") and not callee and set(texts[value]) & included:
        if not key_list(toks, idx):
            where = "in a list"
    if where:
        found.append(("keys", rel, line, value,
                      f'message text "{value}" {where}: use {", ".join(texts[value])}'))


def switch_blocks(toks):
    """(first, last, subject) of each switch's block: the token indices of
    its braces and the name it switches on, when that is a name or a chain of
    members (switch (status.CodecMode)); "" otherwise."""
    blocks = []
    for idx, (kind, value, _) in enumerate(toks):
        if kind != "id" or value != "switch" or idx + 1 >= len(toks) or toks[idx + 1][1] != "(":
            continue
        close = matching(toks, idx + 1, "(", ")")
        if close is None or close + 1 >= len(toks) or toks[close + 1][1] != "{":
            continue
        end = matching(toks, close + 1, "{", "}")
        if end is not None:
            blocks.append((close + 1, end, chain_name(toks[idx + 2:close])))
    return blocks


def matching(toks, open_idx, opener, closer):
    """The index of the bracket that closes the one at open_idx."""
    depth = 0
    for j in range(open_idx, len(toks)):
        if toks[j][1] == opener:
            depth += 1
        elif toks[j][1] == closer:
            depth -= 1
            if depth == 0:
                return j
    return None


def chain_name(chain):
    """The last name of a name or a chain of members (status.CodecMode,
    p->miHdrStatus, mqx::kY), else ""."""
    values = [v for _, v, _ in chain]
    if not values or len(values) % 2 == 0:
        return ""
    names, links = values[0::2], values[1::2]
    if any(not re.match(r"^[A-Za-z_]\w*$", n) for n in names) or any(l not in (".", "->", "::") for l in links):
        return ""
    return names[-1]


def operand_name(toks, idx, step):
    """The name of the operand beside the operator at idx, walking by step
    (-1: the operand before it, 1: the one after it)."""
    j = idx + step
    chain = []
    while 0 <= j < len(toks) and (toks[j][0] == "id") == (len(chain) % 2 == 0):
        if toks[j][0] != "id" and toks[j][1] not in (".", "->", "::"):
            break
        chain.append(toks[j])
        j += step
    if chain and chain[-1][0] != "id":
        chain.pop()
    return chain_name(chain[::step])


def check_bare_code(rel, toks, idx, families_switches, found):
    """Names a number that a home names as a code of a field, spelled bare
    where the field is: a case of a switch on it (switch (status.CodecMode)
    { case 2: }), a comparison with it (hdrStatus == 1) or a value given to
    it (s.CodecMode = 5). A name holds a family (CodecMode, HdrStatus,
    Switch) when it holds the family's letters, whatever their case."""
    families, switches = families_switches
    if not families:
        return
    number = as_number(toks[idx][1])
    if number is None:
        return
    at = idx
    if idx and toks[idx - 1][1] == "-" and idx >= 2 and toks[idx - 2][0] == "punct":
        number, at = -number, idx - 1
    before = toks[at - 1][1] if at else ""
    after = toks[idx + 1][1] if idx + 1 < len(toks) else ""
    where, name = None, ""
    if before == "case" and after == ":":
        inner = [b for b in switches if b[0] < idx < b[1]]
        if inner:
            where, name = "in a case", max(inner)[2]
    elif before in ("==", "!="):
        where, name = "in a comparison", operand_name(toks, at - 1, -1)
    elif after in ("==", "!="):
        where, name = "in a comparison", operand_name(toks, idx + 1, 1)
    elif before == "=" and after in (";", ",", ")", "}"):
        start = statement_start(toks, at)
        if not any(v in ("const", "constexpr") for _, v, _ in toks[start:at]):
            where, name = "as its value", operand_name(toks, at - 1, -1)
    if not name:
        return
    for family, values in sorted(families.items()):
        if family.lower() in name.lower() and number in values:
            code, home = values[number]
            found.append(("keys", rel, toks[idx][2], str(number),
                          f"message code {number} of {name} spelled bare {where}: use {code} ({home})"))
            return


def is_logical_operator(toks, idx):
    """Whether toks[idx:idx + 2] is && or ||."""
    return (0 <= idx and idx + 1 < len(toks) and toks[idx][1] in ("&", "|")
            and toks[idx + 1][1] == toks[idx][1])


def check_connect_chains(rel, toks, found):
    """Names each statement that chains connect() once."""
    statement, reported = 0, -1
    for idx, (kind, value, line) in enumerate(toks):
        if kind == "punct" and value in (";", "{", "}"):
            statement = idx
            continue
        if statement == reported or kind != "id" or value != "connect":
            continue
        if idx + 1 >= len(toks) or toks[idx + 1][1] != "(":
            continue
        depth, close = 0, None
        for j in range(idx + 1, len(toks)):
            if toks[j][0] == "punct" and toks[j][1] == "(":
                depth += 1
            elif toks[j][0] == "punct" and toks[j][1] == ")":
                depth -= 1
                if depth == 0:
                    close = j
                    break
        start = idx - 2 if idx >= 2 and toks[idx - 1][1] == "::" else idx
        if is_logical_operator(toks, start - 2) or (close is not None and is_logical_operator(toks, close + 1)):
            reported = statement
            found.append(("connect", rel, line, "connect",
                          "connect() chained with && or ||: a failure leaves the rest unmade; use FpConnect"))


def is_log_writer(toks, idx):
    kind, value, _ = toks[idx]
    if kind != "id" or idx + 1 >= len(toks) or toks[idx + 1][1] != "(":
        return False
    if value in LOG_WRITERS or value.startswith("SITE_"):
        return True
    return value in LOG_MEMBERS and idx > 0 and toks[idx - 1][1] in ("->", ".")


def call_arguments(toks, open_idx):
    """The top-level arguments of the call whose "(" is at open_idx, each a
    list of token values."""
    args, depth = [[]], 0
    for kind, value, _ in toks[open_idx:]:
        if kind == "punct" and value in "([{":
            depth += 1
            if depth == 1:
                continue
        elif kind == "punct" and value in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif kind == "punct" and value == "," and depth == 1:
            args.append([])
            continue
        args[-1].append(value)
    return args


def raw_outside_text(arg):
    """The name an argument shows outside text by, when it shows it raw."""
    if len(arg) > 3 and arg[:2] == ["FpShown", "("] and arg[-1] == ")":
        return raw_outside_text(arg[2:-1])  # a null check, no escaping
    if arg[-3:] == ["GetString", "(", ")"]:
        return "".join(arg)
    core = arg[:-4] if arg[-4:] in (([".", "c_str", "(", ")"]), ["->", "c_str", "(", ")"],
                                    [".", "data", "(", ")"]) else arg
    # A name alone or the last member of a chain (a.b->name).
    if not core or any(v not in (".", "->") and not re.match(r"^[A-Za-z_]\w*$", v) for v in core):
        return None
    if any(core[i] in (".", "->") for i in range(0, len(core), 2)) or any(
            core[i] not in (".", "->") for i in range(1, len(core), 2)):
        return None
    return "".join(arg) if core[-1] in OUTSIDE_NAMES else None


def check_shown(rel, toks, found):
    for idx in range(len(toks)):
        if not is_log_writer(toks, idx):
            continue
        for arg in call_arguments(toks, idx + 1):
            name = raw_outside_text(arg) if arg else None
            if name:
                found.append(("shown", rel, toks[idx][2], name,
                              f"{toks[idx][1]}() shows {name} raw: pass it through LogShownText (LogText.h)"))


JSON_TYPES = {"Document", "GenericDocument", "Reader", "GenericReader"}
JSON_PARSES = {"Parse", "ParseInsitu", "ParseStream"}


def template_end(toks, idx):
    """The index after the template arguments opening at idx ("<"), or None."""
    depth = 0
    for j in range(idx, len(toks)):
        value = toks[j][1]
        if value == "<":
            depth += 1
        elif value == ">":
            depth -= 1
            if depth == 0:
                return j + 1
        elif value in (";", "{", "}"):
            return None
    return None


def json_declarations(toks):
    """Names declared as RapidJSON documents or readers: the name after a
    RapidJSON type, past its template arguments, the closing brackets of an
    enclosing template (std::unique_ptr<...>) and any *, & or const."""
    names = set()
    for idx, (kind, value, _) in enumerate(toks):
        if kind != "id" or value not in JSON_TYPES:
            continue
        j = idx + 1
        if j < len(toks) and toks[j][1] == "<":
            j = template_end(toks, j) or j
        while j < len(toks) and toks[j][1] in (">", "*", "&", "const"):
            j += 1
        if j < len(toks) and toks[j][0] == "id":
            names.add(toks[j][1])
    return names


def check_json_parses(root, files, found):
    """Appends a finding for each RapidJSON parse without the iterative flag."""
    toks_of, names_of = {}, {}
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            toks_of[rel] = normalise(tokens(f.read()))
        stem = os.path.splitext(os.path.basename(rel))[0]
        names_of.setdefault(stem, set()).update(json_declarations(toks_of[rel]))
    for rel in files:
        toks = toks_of[rel]
        names = names_of[os.path.splitext(os.path.basename(rel))[0]]
        for idx, (kind, value, line) in enumerate(toks):
            if kind != "id" or value not in JSON_PARSES or idx == 0 or toks[idx - 1][1] not in (".", "->"):
                continue
            after = idx + 1
            flags = None
            if after < len(toks) and toks[after][1] == "<":
                end = template_end(toks, after)
                if end is None:
                    continue
                flags = [v for k, v, _ in toks[after:end] if k == "id"]
                after = end
            if after >= len(toks) or toks[after][1] != "(":
                continue
            if flags is not None:
                if "kParseIterativeFlag" in flags:
                    continue
            elif value == "Parse":
                receiver = toks[idx - 2] if idx >= 2 else ("", "", 0)
                temporary = (receiver[1] == ")" and idx >= 4 and toks[idx - 3][1] == "("
                             and toks[idx - 4][1] in JSON_TYPES)
                if not (receiver[0] == "id" and receiver[1] in names) and not temporary:
                    continue
            found.append(("json", rel, line, value,
                          f"{value}() without kParseIterativeFlag: deep nesting would run the recursive "
                          "parser off the stack"))


def compared_with_topic(toks, idx):
    """Whether the literal at idx is compared with something named topic
    (topic == "X", strcmp(topic, "X"), msg.Topic() != "X")."""
    window = toks[max(0, idx - 6):idx] + toks[idx + 1:idx + 4]
    names = [v for k, v, _ in window if k == "id"]
    ops = [v for k, v, _ in window if k == "punct"] + names
    return (any("topic" in v.lower() for v in names)
            and any(op in ("==", "!=", "strcmp", "strncmp", "compare") for op in ops))


def named_constant(toks, idx, word):
    """Whether the literal at idx is given to a name holding word
    (kStatesPort = 2000, kTopicPreset = "App...")."""
    return (idx >= 2 and toks[idx - 1][1] == "=" and toks[idx - 2][0] == "id"
            and word in toks[idx - 2][1].lower())


def port_constant(toks, idx):
    return named_constant(toks, idx, "port")


def topic_constant(toks, idx):
    return named_constant(toks, idx, "topic")


def read_allow(path, problems):
    """Entries (path glob, literal glob, reason) of the allow-list."""
    entries = []
    if not path or not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3 or not all(parts):
                problems.append(f"{path}:{number}: an entry is 'path | literal | reason', each part given")
                continue
            entries.append((parts[0], parts[1], parts[2], number))
    return entries


def allowed(finding, entries, used):
    _, rel, _, literal, _ = finding
    for entry in entries:
        if fnmatch.fnmatchcase(rel, entry[0]) and fnmatch.fnmatchcase(literal, entry[1]):
            used.add(entry[3])
            return True
    return False


def run(root, allow_path):
    problems = []
    entries = read_allow(allow_path, problems)
    known = names_topics(root)
    found = []
    files = [f for f in rulescan.scan(root) if not is_test_code(f)]
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            check_file(rel, f.read(), known, found)
    check_json_parses(root, files, found)
    used = set()
    for finding in found:
        if not allowed(finding, entries, used):
            rule, rel, line, _, message = finding
            problems.append(f"{rel}:{line}: [{rule}] {message}")
    for p in problems:
        print(p)
    for entry in entries:
        if entry[3] not in used:
            print(f"note: {allow_path}:{entry[3]}: entry '{entry[0]} | {entry[1]}' matches nothing any more")
    print(f"check-house-rules: {len(files)} product files, {len(problems)} problem(s)")
    return 1 if problems else 0


def json_cases(allow):
    """Self-test cases of the json rule: each file holds the allowed forms
    beside the one parse the rule must name."""
    allowed = ('#include <rapidjson/document.h>\n#include <rapidjson/reader.h>\n'
               'bool F(const char* t, cSimProfile& profile, std::string* e) {\n'
               '  rapidjson::Document doc; doc.Parse<rapidjson::kParseIterativeFlag>(t);\n'
               '  auto* d = new rapidjson::Document; d->Parse<kParseIterativeFlag | kParseValidateEncodingFlag>(t);\n'
               '  rapidjson::Reader reader; reader.Parse<rapidjson::kParseIterativeFlag>(ss, handler);\n'
               '  doc.ParseInsitu<rapidjson::kParseIterativeFlag>(buf);\n'
               '  // doc.Parse(t) in a comment\n'
               '  jsonhelpers::Parse(doc, t); profile.Parse(t, e); options.Parse(argc, argv, "x");\n'
               '  return !doc.HasParseError(); }\n')
    planted = {
        "json default flags": ("void G(const char* t) { rapidjson::Document doc; doc.Parse(t); }\n",
                               "Parse() without kParseIterativeFlag"),
        "json other flags": ("void G(const char* t) { rapidjson::Document d; "
                             "d.Parse<rapidjson::kParseValidateEncodingFlag>(t, 4); }\n",
                             "Parse() without kParseIterativeFlag"),
        "json pointer": ("void G(std::unique_ptr<rapidjson::Document> const& doc, const char* t) "
                         "{ doc->Parse(t); }\n", "Parse() without kParseIterativeFlag"),
        "json temporary": ("bool G(const char* t) { return rapidjson::Document().Parse(t).IsArray(); }\n",
                           "Parse() without kParseIterativeFlag"),
        "json reader": ("void G() { rapidjson::Reader r; r.Parse(ss, handler); }\n",
                        "Parse() without kParseIterativeFlag"),
        "json generic reader": ("void G() { rapidjson::GenericReader<UTF8<>, UTF8<>> r; "
                                "r.Parse<kParseStopWhenDoneFlag>(ss, h); }\n",
                                "Parse() without kParseIterativeFlag"),
        "json in situ": ("void G(char* t) { rapidjson::Document d; d.ParseInsitu(t); }\n",
                         "ParseInsitu() without kParseIterativeFlag"),
        "json stream": ("void G() { auto d = std::make_unique<rapidjson::Document>(); d->ParseStream(is); }\n",
                        "ParseStream() without kParseIterativeFlag"),
    }
    cases = {"json clean": ({"frontpanel/barview/Parse.cpp": allowed}, allow, None)}
    for name, (code, expected) in planted.items():
        cases[name] = ({"frontpanel/barview/Parse.cpp": allowed, "boardservice/Bad.cpp": code}, allow, expected)
    # A member declared in the header, parsed in its source file.
    cases["json member of the header"] = (
        {"cardservice/Holder.h": "class cHolder { rapidjson::Document mDoc; };\n",
         "cardservice/Holder.cpp": '#include "Holder.h"\nvoid cHolder::F(const char* t) { mDoc.Parse(t); }\n'},
        allow, "Parse() without kParseIterativeFlag")
    # Test code is outside the rule.
    cases["json in a test"] = ({"boardservice/tests/T.cpp": "void T() { rapidjson::Document d; d.Parse(\"[]\"); }\n"},
                               allow, None)
    return cases


def self_test():
    """Plants one violation of each kind in a small tree and expects the check
    to name it; the clean tree, test code and the allow-list must pass."""
    names = ('#pragma once\nnamespace mqnames {\nconstexpr const char* kSysSettings = "sysSettings.ipc";\n'
             'constexpr unsigned kDolbyZoomPort = 6002;\n'
             'constexpr const char* kTopicMeterData = "MeterData";\n'
             'constexpr const char* kAppServer = "appServer.ipc";\n'
             'constexpr const char* kAppMetaview = "Metaview";\n'
             'constexpr const char* kTopicProbeMeterDataPrefix = "ProbeMeterData-";\n}\n')
    clean = {
        NAMES_HEADER: names,
        "Middleware/Common/AppLib/MqSock.cpp": '#include <czmq.h>\nvoid F() { zsock_send(s, "s", "x"); '
                                               'std::string e = "tcp://" + a; }\n',
        "boardservice/Pub.cpp": ('#include "MqNames.h"\n// "notHere.ipc" in a comment, zsock_new() too\n'
                                 '/* "tcp://1.2.3.4:5" */\nint F(zsock_t* s, zloop_t* l) {\n'
                                 '  SendJson(s, mqnames::kTopicMeterData, R"({"AppVolume":1})");\n'
                                 '  doc["HwmVolume"] = 1; Log("Subscribed to %s", "the states");\n'
                                 '  AddMqSubsOverTcp(kAddr, mqnames::kDolbyZoomPort, {kTopicMeterData});\n'
                                 '  const int kPdnPort = 1; return BindMqOverIpc(kSysSettings, s) != 0; }\n'),
        "boardservice/tests/PubTest.cpp": ('#include <zmq.h>\nvoid T() { zmq_send(s, "x", 1, 0); '
                                           'Sub("tcp://169.254.2.2:2000", "HwmVolume"); }\n'),
        "testsupport/Fake.cpp": '#include <czmq.h>\nvoid T() { zsock_new_pub("ipc:///tmp/x.ipc"); }\n',
        "frontpanel/Doc.cpp": 'const char* kDoc = "FpMeterPub.ipc";\n',
        "frontpanel/Shown.cpp": ('// printf("%s", topic) in a comment\n'
                                 'void G(const char* topic, const std::string& text, int topicCount) {\n'
                                 '  FpZuzError("%s %zu\\n", LogShownText(topic).c_str(), strlen(topic));\n'
                                 '  CONSOLE("%s", LogShownText(text).c_str()); printf("%d", topicCount);\n'
                                 '  SITE_WARN_LIMITED("Topic %s", LogShownText(topic, 127).c_str()); }\n'),
        "Middleware/Common/Utility/Logger/Logger.cpp": ('int F(const std::string& text) '
                                                        '{ return fprintf(s, "%s", text.c_str()); }\n'),
        "frontpanel/Wire.cpp": ('void F(bool& ok) { FpConnect(ok, a, &A::s, this, &B::t);\n'
                                '  if (!QObject::connect(a, &A::u, this, &B::v)) return; }\n'),
        "streaming/tests/ShownTest.cpp": 'void T(const char* topic) { printf("%s", topic); }\n',
        "Middleware/Common/AppLib/Include/MqVolume.h": ('#pragma once\nnamespace mqvolume {\n'
                                                        'constexpr const char* kMute = "Mute";\n'
                                                        'constexpr const char* kValue = "Value";\n}\n'),
        "Middleware/Common/AppLib/Include/MqEncoderState.h": ('#pragma once\nnamespace mqencoder {\n'
                                                              'constexpr int16_t kSwitchPressed = 2;\n'
                                                              'constexpr int16_t kSwitchHeld = 3;\n}\n'),
        "Middleware/Common/AppLib/Include/MqMeterData.h": ('#pragma once\nclass MqMeterData {\npublic:\n'
                                                           '    static constexpr int16_t kNoSignal = -9900;\n};\n'),
        "boardservice/Vol.cpp": ('#include "MqVolume.h"\nvoid F(W& w, const V& d, bool m) { w.Key(mqvolume::kMute);\n'
                                 '  jsonhelpers::ReadBool(d, mqvolume::kMute, m); Log("Mute"); }\n'
                                 'void G(char* t, size_t n, const V& d, bool m) {\n'
                                 '  snprintf(t, n, "{\\"%s\\":%d}", mqvolume::kMute, m ? 1 : 0);\n'
                                 '  printf("Mute %d\\n", m); snprintf(t, n, "%s", "Mute");\n'
                                 '  const QString kLabel = tr("Mute"); label->setText(QStringLiteral("Mute"));\n'
                                 '  const char* const kKeys[] = {mqvolume::kMute, mqvolume::kValue};\n'
                                 '  (void)d[mqvolume::kMute]; const bool mute = Has(d, mqvolume::kMute); }\n'
                                 'constexpr int16_t kSwitchPressed = mqencoder::kSwitchPressed;\n'
                                 'constexpr int kRetries = 2; constexpr int kSwitchCount = 3; int16_t kCount = 2;\n'
                                 'int H(const E& e, int mode) { if (mode == 2) return 1;\n'
                                 '  switch (mode) { case 3: break; }\n'
                                 '  switch (e.SwitchChange) { case mqencoder::kSwitchHeld: return 0; }\n'
                                 '  return e.SwitchAbsolute == mqencoder::kSwitchPressed ? 1 : 2; }\n'),
        "frontpanel/Labels.cpp": ('const char* const kShown[] = {"Mute", "Dim"};\n'
                                  'const Word kWords[] = {{"Mute", 1}};\n'),
        "boardservice/tests/VolTest.cpp": 'void T(W& w) { w.Key("Mute"); }\n',
    }
    allow = "# comment\nfrontpanel/Doc.cpp | *.ipc | a table that names endpoints for readers\n"
    cases = {
        "clean": ({}, allow, None),
        "include czmq": ({"loudness/loudd/X.cpp": "#include <czmq.h>\n"}, allow, "[czmq] includes czmq.h"),
        "include zmq": ({"drivers/X.cpp": '#  include "zmq.h"\n'}, allow, "[czmq] includes zmq.h"),
        "call zframe": ({"loudness/loudd/X.cpp": "void F() { zframe_t* f = zframe_new(p, 4); }\n"}, allow,
                        "calls zframe_new()"),
        "call zmq": ({"streaming/X.cpp": "int F() { return zmq_setsockopt (s, 1, &v, 4); }\n"}, allow,
                     "calls zmq_setsockopt()"),
        "ipc name": ({"boardservice/X.cpp": 'void F() { Bind("hwmStatesPub.ipc"); }\n'}, allow,
                     'endpoint name "hwmStatesPub.ipc"'),
        "tcp text": ({"drivers/X.cpp": 'std::string F(){ return std::string("tcp://") + a + ":" + p; }\n'},
                     allow, 'endpoint text "tcp://"'),
        "port in a call": ({"cardservice/X.cpp": "void F(){ BindMqOverTcp(addr, 2000, s); }\n"}, allow,
                           "port 2000 passed to BindMqOverTcp()"),
        "port constant": ({"cardservice/X.h": "static constexpr uint32_t kStatesPort = 2000;\n"}, allow,
                          "port constant kStatesPort = 2000"),
        "topic sent": ({"boardservice/X.cpp": 'void F(){ SendJson(sock, "HwmVolume", doc); }\n'}, allow,
                       'topic "HwmVolume"'),
        "topic subscribed": ({"loudness/app/X.cpp": 'void F(){ r.AddMqSubsOverIpc(n, {"HbAppCmd"}, false); }\n'},
                             allow, 'topic "HbAppCmd"'),
        "known topic compared": ({"frontpanel/X.cpp": 'bool F(const char* topic){ return strcmp(topic, '
                                                      '"MeterData") == 0; }\n'}, allow, 'topic "MeterData"'),
        "known topic in a table": ({"frontpanel/X.cpp": 'const char* kTopics[] = {"MeterData", nullptr};\n'},
                                   allow, 'topic "MeterData"'),
        "topic prefix with its rest": ({"boardservice/X.cpp": 'void F(){ Apply("ProbeMeterData-1", d); }\n'},
                                       allow, 'topic "ProbeMeterData-1"'),
        "topic constant": ({"frontpanel/X.cpp": 'constexpr const char* kTopicPreset = "AppPreset";\n'}, allow,
                           'topic "AppPreset"'),
        "endpoint name in a stand-in of the demo": ({"tools/unit/X.cpp": 'void F(){ Watch(kPrefix + "1.ipc"); }\n'},
                                                   allow, 'endpoint name "1.ipc"'),
        "allow entry without reason": ({}, allow + "drivers/*.cpp | *.ipc |\n", "each part given"),
        "topic on a front panel's console": (
            {"frontpanel/X.cpp": 'void F(const char* topic) { FpZuzError("unhandled %s\\n", topic); }\n'}, allow,
            "[shown] FpZuzError() shows topic raw"),
        "server text on the console": (
            {"streaming/X.cpp": 'void F(const std::string& text) { CONSOLE("from %s", text.c_str()); }\n'}, allow,
            "[shown] CONSOLE() shows text.c_str() raw"),
        "a member's outside name": (
            {"streaming/X.cpp": 'void F(const M& d) { printf("%s", d.message.definition->c_str()); }\n'}, allow,
            "shows d.message.definition->c_str() raw"),
        "a document's string in a record": (
            {"loudness/X.cpp": 'void F(const V* v) { SITE_WARN("Got %s", v->GetString()); }\n'}, allow,
            "[shown] SITE_WARN() shows v->GetString() raw"),
        "a Logger operation": (
            {"cardservice/X.cpp": 'void F(const char* data) { mpLogger->Error("%s|%u|%s", f, 1u, data); }\n'}, allow,
            "[shown] Error() shows data raw"),
        "a null check is no escape": (
            {"frontpanel/X.cpp": 'void F(const char* pTopic) { FpZevError("%s", FpShown(pTopic)); }\n'}, allow,
            "[shown] FpZevError() shows pTopic raw"),
        "a limited line": (
            {"frontpanel/X.cpp": 'void F(const char* pTopic) { FP_CONSOLE_LIMITED(FpZevError, "%s", pTopic); }\n'},
            allow, "[shown] FP_CONSOLE_LIMITED() shows pTopic raw"),
        "a program's name": ({"frontpanel/X.cpp": 'void F(){ settings.name = "Metaview"; }\n'}, allow,
                             'program name "Metaview"'),
        "a program's name in a Qt literal": (
            {"frontpanel/X.cpp": 'void F(){ setObjectName(QStringLiteral("Metaview")); }\n'}, allow,
            'program name "Metaview"'),
        "a home's key written": ({"boardservice/X.cpp": 'void F(W& w) { w.Key("Mute"); w.Bool(true); }\n'}, allow,
                                 '[keys] message key "Mute" spelled out in Key(): use MqVolume.h'),
        "a home's key read": ({"frontpanel/X.cpp": ('bool F(const V& d, bool& m) '
                                                    '{ return jsonhelpers::ReadBool(d, "Mute", m); }\n')},
                              allow, '[keys] message key "Mute" spelled out in ReadBool()'),
        "a home's key added": ({"drivers/X.cpp": 'void F(V& o, A& a) { o.AddMember("Mute", true, a); }\n'}, allow,
                               '[keys] message key "Mute" spelled out in AddMember()'),
        "a home's key in a format": (
            {"boardservice/X.cpp": 'void F(char* t, bool m) { snprintf(t, 32, "{\\"Mute\\" : %d}", m); }\n'},
            allow, '[keys] message key "Mute" spelled out in a text'),
        "a home's key in a JSON text": (
            {"tools/unit/X.cpp": 'void F(P& p) { p.Publish("X", R"({"Level":1,"Value":true})"); }\n'},
            allow, '[keys] message key "Value" spelled out in a text'),
        "a home's key as a format's argument": (
            {"boardservice/X.cpp": ('void F(char* t, unsigned v) '
                                    '{ std::snprintf(t, 32, "{\\"%s\\" : %u}", "Value", v); }\n')},
            allow, '[keys] message key "Value" spelled out in an argument of snprintf()'),
        "a home's key in a local constant": (
            {"boardservice/X.cpp": 'void F(W& w) { constexpr const char* kMuteKey = "Mute"; w.Key(kMuteKey); }\n'},
            allow, '[keys] message key "Mute" spelled out in a constant'),
        "a home's key in a constant array of characters": (
            {"frontpanel/X.cpp": 'static const char kKey[] = "Mute";\n'},
            allow, '[keys] message key "Mute" spelled out in a constant'),
        "a home's key in a constant text": (
            {"streaming/X.cpp": 'const std::string kKey{"Value"};\n'},
            allow, '[keys] message key "Value" spelled out in a constant'),
        "a home's key read by subscript": (
            {"cardservice/X.cpp": 'bool F(const V& doc) { return doc["Mute"].GetBool(); }\n'},
            allow, '[keys] message key "Mute" spelled out in a subscript'),
        "a home's key in a list beside the home's": (
            {"frontpanel/X.cpp": 'const char* const kRemoved[] = {mqvolume::kValue, "Mute"};\n'},
            allow, '[keys] message key "Mute" spelled out in a list of keys'),
        "a home's code restated": (
            {"frontpanel/X.cpp": 'namespace {\nconstexpr int16_t kSwitchPressed = 2;\n}\n'},
            allow, '[keys] message code kSwitchPressed = 2 restated: use MqEncoderState.h'),
        "a home's code restated under another name": (
            {"frontpanel/X.cpp": 'constexpr int kHeld = 3;\n'},
            allow, '[keys] message code kHeld = 3 restates kSwitchHeld: use MqEncoderState.h'),
        "a home's sentinel restated under another name": (
            {"cardservice/X.h": 'constexpr int16_t kNoLevel = -9900; // no meter\n'},
            allow, '[keys] message code kNoLevel = -9900 restates kNoSignal: use MqMeterData.h'),
        "a home's code bare in a case": (
            {"frontpanel/X.cpp": 'void F(const E& e) { switch (e.SwitchChange) { case 3: break; default: break; } }\n'},
            allow, '[keys] message code 3 of SwitchChange spelled bare in a case: use kSwitchHeld (MqEncoderState.h)'),
        "a home's code bare in a comparison": (
            {"frontpanel/X.cpp": 'bool F(const E& e) { return 2 != e.SwitchAbsolute; }\n'},
            allow, '[keys] message code 2 of SwitchAbsolute spelled bare in a comparison: use kSwitchPressed'),
        "a home's code bare as a value": (
            {"boardservice/X.cpp": 'void F(E* e) { e->miSwitchState = 3; }\n'},
            allow, '[keys] message code 3 of miSwitchState spelled bare as its value: use kSwitchHeld'),
        "a home's word given to a call": (
            {"frontpanel/X.cpp": 'void F(P& p) { p.SendCommand("Mute"); }\n'},
            allow, '[keys] message text "Mute" given to SendCommand(): use MqVolume.h'),
        "a home's word as a branch of a call's argument": (
            {"frontpanel/X.cpp": 'void F(S& s, bool on) { SetText(s.Codec, on ? "Value" : kOther); }\n'},
            allow, '[keys] message text "Value" given to SetText(): use MqVolume.h'),
        "a home's word in a comparison": (
            {"frontpanel/X.cpp": 'bool F(const std::string& codec) { return codec != "Value"; }\n'},
            allow, '[keys] message text "Value" in a comparison: use MqVolume.h'),
        "a home's word as a value": (
            {"Middleware/Common/AppLib/X.cpp": 'void F(const char* v) { if (!v) v = "Mute"; }\n'},
            allow, '[keys] message text "Mute" as a value: use MqVolume.h'),
        "a home's word in a list beside its home": (
            {"frontpanel/Labels.cpp": '#include "MqVolume.h"\nconst char* const kShown[] = {"Mute", "Dim"};\n'},
            allow, '[keys] message text "Mute" in a list: use MqVolume.h'),
        "a home's word in a table beside its home": (
            {"frontpanel/Labels.cpp": '#include "MqVolume.h"\nconst Word kWords[] = {{"Mute", 1}};\n'},
            allow, '[keys] message text "Mute" in a list: use MqVolume.h'),
        "connections chained": (
            {"frontpanel/X.cpp": ('void F() { const bool ok = connect(a, &A::s, this, &B::t) &&\n'
                                  '  QObject::connect(a, &A::u, this, &B::v); }\n')},
            allow, "[connect] connect() chained"),
        "a connection in a condition": (
            {"frontpanel/X.cpp": 'bool F() { return ready || connect(a, &A::s, this, &B::t); }\n'},
            allow, "[connect] connect() chained"),
    }
    cases.update(json_cases(allow))
    failures = 0
    for name, (extra, allow_text, expected) in cases.items():
        with rulescan.planted_tree({**clean, **extra, "allow.txt": allow_text}, "check-house-rules-") as tree:
            problems = []
            entries = read_allow(os.path.join(tree, "allow.txt"), problems)
            found = []
            for rel in rulescan.scan(tree):
                if not is_test_code(rel):
                    with open(os.path.join(tree, rel), encoding="utf-8") as f:
                        check_file(rel, f.read(), names_topics(tree), found)
            check_json_parses(tree, [r for r in rulescan.scan(tree) if not is_test_code(r)], found)
            used = set()
            problems += [f"{r}:{ln}: [{rule}] {msg}" for rule, r, ln, lit, msg in found
                         if not allowed((rule, r, ln, lit, msg), entries, used)]
            ok = not problems if expected is None else any(expected in p for p in problems)
            if expected is not None and ok and len(problems) != 1:
                ok = False  # the planted violation, and nothing else of the clean tree
            failures += rulescan.report_case(name, ok, problems)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, ".."))
    parser.add_argument("--allow", help="the allow-list (default: tools/house-rules-allow.txt under the root)")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    root = os.path.abspath(args.root)
    return run(root, args.allow or os.path.join(root, "tools", "house-rules-allow.txt"))


if __name__ == "__main__":
    sys.exit(main())
