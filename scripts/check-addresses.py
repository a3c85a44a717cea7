#!/usr/bin/env python3
"""Checks that task addresses and event keys are written with their names, not as numbers.

Every (class code, id) pair that code sends to, looks up or builds a task node under is named once
in Client/Base/TaskAddresses.h, and every (group, event) key of the event bus in
Client/Base/EventIds.h. This script reads both headers and scans the .h/.cpp files under Client/,
tests/ and tools/ (comments and string literals left out) for the forms a literal address takes:

- an S_TASK_MESSAGE construction whose class code is an integer literal, or whose id is one while
  the class code is not a named address (an S_TASK_ADDRESS as first argument is a named target,
  and its second argument is the kind);
- the reply address a request to the request router carries in payload words 0 and 1, written as
  two literals;
- a task-node constructor (of any class derived from CTaskNode whose constructor takes a class
  code first) given a literal class code or id, as a base, a variable, a temporary, new or
  make_unique;
- a call of a function of the same file whose first parameter is a class code (classCode), with a
  literal class code, or a literal id when its second parameter is the id; and of one whose first
  two parameters are an event key (group, event), or that hands a parameter to the event bus as
  group or event, with a literal there;
- the lookups FindTask, FindRegistered, FindInTree and ExpirePostedMessagesFor with a literal
  class code or id, and GetRegisteredCount, GetPendingMessageCount and AddPendingMessageCount with
  a literal class code;
- the event-bus calls Subscribe, Fire, Unsubscribe, RemoveEvent, CountSubscriptions,
  CEventBus::MakeKey, FireEvent and ScheduleEventFire with a literal group or event (or, for
  Unsubscribe, a literal class code);
- a table of records whose class-code field (classCode) holds a literal, or whose fields the file
  hands to the event bus as group or event (Subscribe(e.group, e.id, ...)) hold literals;
- a comparison of a message's class code (nClassCode, GetClassCode()) with a literal, also inside
  EXPECT_EQ/ASSERT_EQ/EXPECT_NE/ASSERT_NE;
- any of these with one of the file's own integer constants where the literal would stand;
- a constant that restates a class code (k...Class, k...ClassCode or CLASS_... set to 0..16), and
  kClassCode, kId or kTaskId set to a literal inside a task class;
- an S_TASK_ADDRESS or S_EVENT_ID built from literals outside the two headers.

Class code 0 is written as kTaskClassNone, and the pair (0, 0) of a message handed straight to a
node's handler (no target) as kTaskNone; neither is an exception.

Tests build probe nodes and test keys of their own: there an S_TASK_ADDRESS or S_EVENT_ID constant
may be built from literals, and an id may be a literal beside a named class code, as long as the
pair is not one the headers name (then the name must be used). Literal class codes, groups and
events are refused in tests as everywhere else. A table of integer pairs (int[][2] or std::pair
rows) is refused when every pair in it is a named address, or every pair a named event key; other
tables are left to the reader.

Prints one line per fault (file:line: what is wrong) and exits 1 when there is any; else prints
one summary line.
Usage: check-addresses.py [tree-root]
"""
import os
import re
import sys

EXEMPT = []

ADDRESS_HEADER = "Client/Base/TaskAddresses.h"
EVENT_HEADER = "Client/Base/EventIds.h"
SCANNED_FOLDERS = ("Client", "tests", "tools")
SUFFIXES = (".h", ".hpp", ".cpp", ".c")
LAST_CLASS_CODE = 16
# Arguments of the event-bus calls in their numbered form (group, event, ...); ScheduleEventFire's
# delay is not counted.
BUS_ARITY = {"Subscribe": 4, "Fire": 3, "Unsubscribe": 4, "RemoveEvent": 2, "CountSubscriptions": 2,
             "MakeKey": 2, "FireEvent": 2, "ScheduleEventFire": 2}

# Parameter names that make a helper's second argument a task id.
ID_PARAMETERS = {"id", "nId", "targetId", "taskId"}
CONTROL_WORDS = {"if", "for", "while", "switch", "return", "sizeof"}

NUMBER = re.compile(r"^([-+]?)(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*$")
CAST = re.compile(r"^(?:static_cast\s*<[^<>]*>|(?:std::)?u?int(?:8|16|32|64)_t|int|unsigned|TaskPayloadWord)\s*\((.*)\)$", re.S)
OPERATORS_ONLY = re.compile(r"^[\s()+\-*|&<>~^]*$")
NUMBER_TOKEN = re.compile(r"0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*")


LITERAL_OR_COMMENT = re.compile(
    r'//[^\n]*'                                # line comment
    r'|/\*.*?(?:\*/|\Z)'                       # block comment
    r'|R"(?P<delim>[^(\s"]{0,16})\(.*?\)(?P=delim)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"?'                   # string
    r"|(?<![0-9A-Za-z_])'(?:\\.|[^'\\\n])*'?",   # character (not a digit separator)
    re.S)


def strip_code(text):
    """Blanks comments and string and character literals, keeping every newline and offset."""
    def blank(m):
        token = m.group(0)
        inner = re.sub(r"[^\n]", " ", token)
        if token[0] in "\"'" or token.startswith('R"'):
            return token[0] + inner[1:-1] + token[-1] if len(token) > 1 else token
        return inner
    return LITERAL_OR_COMMENT.sub(blank, text)


BRACKETS = re.compile(r"[(){}\[\]]")
BRACES = re.compile(r"[{}]")


def closing(text, start, pattern=BRACKETS):
    """The offset of the bracket that closes the one at text[start] (the end of text if none)."""
    depth = 0
    for m in pattern.finditer(text, start):
        depth += 1 if m.group(0) in "([{" else -1
        if depth == 0:
            return m.start()
    return len(text)


def split_arguments(text, start):
    """Arguments of the bracket at text[start] ('(' or '{'), split at top-level commas."""
    depth = 0
    args, current = [], []
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                last = "".join(current).strip()
                if last or args:
                    args.append(last)
                return args
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
    return args


def unwrap(arg):
    arg = arg.strip()
    for _ in range(8):
        m = CAST.match(arg)
        if m:
            arg = m.group(1).strip()
        elif arg.startswith("(") and arg.endswith(")"):
            arg = arg[1:-1].strip()
        else:
            break
    return arg


# Integer constants of the file being checked (name -> value): a constant set to a number stands
# for that number where an address or event key is expected.
FILE_CONSTANTS = {}


def literal_value(arg):
    """The value of an integer literal, of an expression of literals only, or of one of the
    file's integer constants; else None."""
    arg = unwrap(arg)
    if arg in FILE_CONSTANTS:
        return FILE_CONSTANTS[arg]
    m = NUMBER.match(arg)
    if m:
        value = int(m.group(2), 0)
        return -value if m.group(1) == "-" else value
    if NUMBER_TOKEN.search(arg) and OPERATORS_ONLY.match(NUMBER_TOKEN.sub("", arg)):
        try:
            return int(eval(NUMBER_TOKEN.sub(lambda t: str(int(t.group(0).rstrip("uUlL"), 0)), arg), {}, {}))
        except Exception:
            return 0
    return None


def is_literal(arg):
    return literal_value(arg) is not None


class Names:
    """The names of the two headers, with the values they stand for."""

    def __init__(self, root):
        self.class_codes = {}
        self.addresses = {}
        self.groups = {}
        self.events = {}
        faults = []
        for path in (ADDRESS_HEADER, EVENT_HEADER):
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                faults.append(f"{path}: missing")
                continue
            code = strip_code(open(full, encoding="utf-8").read())
            for m in re.finditer(r"constexpr\s+u?int32_t\s+(\w+)\s*=\s*([^;]+);", code):
                value = literal_value(m.group(2))
                if value is not None and m.group(1).startswith("kTaskClass"):
                    self.class_codes[m.group(1)] = value
                elif value is not None and m.group(1).startswith("kEventGroup"):
                    self.groups[m.group(1)] = value
            for m in re.finditer(r"constexpr\s+(S_TASK_ADDRESS|S_EVENT_ID)\s+(\w+)\s*\{([^}]*)\}", code):
                a, b = (split_arguments("{" + m.group(3) + "}", 0) + ["", ""])[:2]
                first = self.class_codes.get(a, self.groups.get(a, literal_value(a)))
                second = literal_value(b)
                if first is None or second is None:
                    faults.append(f"{path}: {m.group(2)} is not built from numbers and named class codes")
                    continue
                (self.addresses if m.group(1) == "S_TASK_ADDRESS" else self.events)[m.group(2)] = (first, second)
        self.faults = faults
        self.address_by_pair = {v: k for k, v in self.addresses.items()}
        self.event_by_pair = {v: k for k, v in self.events.items()}


def relpath(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


def source_files(root):
    for folder in SCANNED_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SUFFIXES):
                    yield os.path.join(dirpath, name)


def task_classes(codes):
    """Classes derived from CTaskNode, and those among them whose constructor takes a class code
    (or an S_TASK_ADDRESS) first."""
    bases = {}
    for code in codes:
        for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{", code):
            bases.setdefault(m.group(1), set()).update(re.findall(r"\w+", m.group(2)))
    for code in codes:
        for m in re.finditer(r"\busing\s+(\w+)\s*=\s*([\w:<>, ]+);", code):
            bases.setdefault(m.group(1), set()).update(re.findall(r"\w+", m.group(2)))
    derived = {"CTaskNode"}
    grown = True
    while grown:
        grown = False
        for name, parents in bases.items():
            if name not in derived and parents & derived:
                derived.add(name)
                grown = True
    addressed = set()
    inherits = {}  # class -> bases whose constructors it takes over (using Base::Base;)
    for code in codes:
        if "lassCode" not in code and "S_TASK_ADDRESS" not in code:
            continue
        for m in re.finditer(r"(?<![\w~])(\w+)\s*\(\s*(?:const\s+)?(?:S_TASK_ADDRESS\b|(?:u?int32_t|int)\s+n?[cC]lassCode\b)",
                             code):
            if m.group(1) in derived:
                addressed.add(m.group(1))
        for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*[^{;]*\{", code):
            body = code[m.end():m.end() + 4000]
            for u in re.finditer(r"\busing\s+(\w+)::(\w+)\s*;", body):
                if u.group(1) == u.group(2):
                    inherits.setdefault(m.group(1), set()).add(u.group(1))
        # An alias of a task class (using X = CRecorder<CPanel>;) is built as that class is.
        for m in re.finditer(r"\busing\s+(\w+)\s*=\s*([\w:<>, ]+);", code):
            inherits.setdefault(m.group(1), set()).update(re.findall(r"\w+", m.group(2)))
    grown = True
    while grown:
        grown = False
        for name, parents in inherits.items():
            if name not in addressed and parents & addressed:
                addressed.add(name)
                grown = True
    return derived, addressed


class Checker:
    def __init__(self, root, names, derived, addressed):
        self.root = root
        self.names = names
        self.derived = derived
        self.addressed = addressed
        self.faults = []
        classes = "|".join(sorted(addressed, key=len, reverse=True))
        self.re_message = re.compile(r"\bS_TASK_MESSAGE\s*(?:[A-Za-z_]\w*\s*)?([({])")
        self.re_ctor = re.compile(r"(?<![\w:~])(?:" + classes + r")\s*(?:<[^;(){}<>]*>)?\s*(?P<var>[A-Za-z_]\w*\s*)?([({])")
        self.re_make = re.compile(r"\bmake_(?:unique|shared)\s*<\s*(?:" + classes + r")\s*>\s*(?P<call>\()")
        self.re_pair_lookup = re.compile(r"\b(?:FindTask|FindRegistered|FindInTree|ExpirePostedMessagesFor)\s*(\()")
        self.re_class_lookup = re.compile(r"\b(?:GetRegisteredCount|GetPendingMessageCount|AddPendingMessageCount)\s*(\()")
        self.re_bus = re.compile(r"(?:\.|->|\bCEventBus::)\s*(Subscribe|Fire|Unsubscribe|RemoveEvent|CountSubscriptions|MakeKey)\s*(\()"
                                 r"|\b(FireEvent|ScheduleEventFire)\s*(\()")
        self.re_compare = re.compile(r"(?:\.|->)\s*n\w*ClassCode\b|\bGetClassCode\s*\(\s*\)|\bm_nClassCode\b")
        self.re_expect = re.compile(r"\b(?:EXPECT|ASSERT)_(?:EQ|NE)\s*(\()")
        self.re_constant = re.compile(r"\b(k\w*Class(?:Code)?|CLASS_[A-Z0-9_]+)\s*=\s*([^;,{}]+)[;,]")
        self.re_named_pair = re.compile(r"\b(S_TASK_ADDRESS|S_EVENT_ID)\s*(?:[A-Za-z_]\w*\s*)?(?:=\s*)?(\{)")
        self.re_task_body = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*[^{;]*\{")
        self.re_helper = re.compile(r"\b(\w+)\s*\(\s*(?:const\s+)?(?:u?int32_t|int)\s+(?:classCode|nClassCode)\s*"
                                    r"(?:,\s*(?:const\s+)?[\w:]+\s+(\w+))?")
        self.re_group_helper = re.compile(r"\b(\w+)\s*\(\s*(?:const\s+)?(?:u?int32_t|int)\s+(?:group|nGroup)\s*,"
                                          r"\s*(?:const\s+)?(?:u?int32_t|int)\s+(?:event|nEvent|eventId)\b")
        self.re_record = re.compile(r"\bstruct\s*(\w+)?\s*\{([^{}]*)\}\s*(\w+\s*\[[^\]]*\]\s*=\s*\{)?")
        self.re_function = re.compile(r"\b(\w+)\s*(\()[^;{}()]*\)\s*(?:const\s*)?\{")
        self.re_table = re.compile(r"\b(?:(?:std::)?u?int(?:8|16|32|64)_t|int|unsigned|(?:std::)?pair\s*<[^;=]*>)\s+\w+\s*"
                                   r"\[[^\]]*\]\s*(?:\[\s*2\s*\]\s*)?=\s*\{")
        self.re_file_constant = re.compile(r"\bconstexpr\s+(?:const\s+)?(?:std::)?u?int(?:8|16|32|64)?_?t?\s+(\w+)\s*=\s*([^;{}]+);")
        self.re_member = re.compile(r"\bstatic\s+constexpr\s+[\w:]+\s+(kClassCode|kId|kTaskId)\s*=\s*([^;]+);")

    def fault(self, path, code, offset, text):
        line = code.count("\n", 0, offset) + 1
        self.faults.append(f"{path}:{line}: {text}")

    def resolve_class(self, arg, local_addresses):
        arg = unwrap(arg)
        if arg in self.names.class_codes:
            return self.names.class_codes[arg]
        return literal_value(arg)

    def is_address(self, arg, local_addresses):
        arg = unwrap(arg)
        return arg in self.names.addresses or arg in local_addresses or arg.endswith("GetAddress()") or \
            arg.endswith("GetTarget()")

    @staticmethod
    def shown(arg):
        arg = unwrap(arg)
        return arg if NUMBER.match(arg) or arg not in FILE_CONSTANTS else f"{arg} (= {FILE_CONSTANTS[arg]})"

    def check_pair(self, path, code, offset, what, a, b, is_test, local_addresses):
        """A (class code, id) pair given as two arguments."""
        if is_literal(a):
            value = literal_value(a)
            hint = "kTaskNone" if value == 0 and (b is None or literal_value(b) == 0) else "a kTaskClass... name"
            self.fault(path, code, offset, f"{what}: literal class code {self.shown(a)} (use {hint} from {ADDRESS_HEADER})")
            return
        if b is None or not is_literal(b):
            return
        pair = (self.resolve_class(a, local_addresses), literal_value(b))
        named = self.names.address_by_pair.get(pair)
        if named:
            self.fault(path, code, offset, f"{what}: literal id {self.shown(b)} of {named}")
        elif not is_test:
            self.fault(path, code, offset, f"{what}: literal id {self.shown(b)} (name the address in {ADDRESS_HEADER})")

    def check_message(self, path, code, is_test, local_addresses):
        for m in self.re_message.finditer(code):
            args = split_arguments(code, m.start(1))
            if len(args) < 2:
                continue
            if self.is_address(args[0], local_addresses):
                if unwrap(args[0]) == "kTaskRequestRouter" and len(args) >= 5 and is_literal(args[3]) \
                        and is_literal(args[4]) and literal_value(args[3]) != 0:
                    self.fault(path, code, m.start(), "request router message: literal reply address in payload words 0 and 1")
                continue
            self.check_pair(path, code, m.start(), "S_TASK_MESSAGE", args[0], args[1], is_test, local_addresses)
            if unwrap(args[0]) == "kTaskClassRequestRouter" and len(args) >= 6 and is_literal(args[4]) and is_literal(args[5]) \
                    and literal_value(args[4]) != 0:
                self.fault(path, code, m.start(), "request router message: literal reply address in payload words 0 and 1")

    def check_constructors(self, path, code, is_test, local_addresses):
        for rx in (self.re_ctor, self.re_make):
            for m in rx.finditer(code):
                before = code[max(0, m.start() - 12):m.start()]
                if re.search(r"(class|struct|friend|virtual|::)\s*$", before):
                    continue
                bracket = m.start(m.lastindex)
                starts = self.declarators(code, bracket) if m.groupdict().get("var") else [bracket]
                for start in starts:
                    args = split_arguments(code, start)
                    if len(args) < 1 or self.is_address(args[0], local_addresses):
                        continue
                    if len(args) == 1 and not is_literal(args[0]):
                        continue
                    self.check_pair(path, code, start, "task-node constructor", args[0],
                                    args[1] if len(args) > 1 else None, is_test, local_addresses)

    @staticmethod
    def declarators(code, start):
        """The bracket at start and those of the declarators that follow it in the same
        declaration (CNode a(...), b(...);)."""
        while True:
            yield start
            i = closing(code, start)
            m = re.match(r"\s*,\s*[A-Za-z_]\w*\s*([({])", code[i + 1:])
            if not m:
                return
            start = i + 1 + m.start(1)

    def check_helpers(self, path, code, is_test, local_addresses):
        """Calls of the file's own functions whose first parameter is a class code."""
        helpers = {}
        for m in self.re_helper.finditer(code):
            if m.group(1) not in self.derived and m.group(1) not in CONTROL_WORDS:
                helpers[m.group(1)] = m.group(2) in ID_PARAMETERS
        for m in self.re_group_helper.finditer(code):
            name = m.group(1)
            if name in CONTROL_WORDS or name in BUS_ARITY:
                continue
            for call in re.finditer(r"(?<![\w:~])" + name + r"\s*(\()", code):
                args = split_arguments(code, call.start(1))
                if len(args) >= 2 and (is_literal(args[0]) or is_literal(args[1])):
                    self.fault(path, code, call.start(), f"{name}: literal event key (use a name from {EVENT_HEADER})")
        # Functions that hand one of their parameters to the bus as the group or the event
        # (void Fire(uint32_t id) { g_EventBus.Fire(kGroup, id, 0); }): literal arguments there.
        for m in self.re_function.finditer(code) if self.re_bus.search(code) else ():
            name = m.group(1)
            if name in CONTROL_WORDS:
                continue
            end = closing(code, m.end() - 1, BRACES)
            body = code[m.end():end]
            if not self.re_bus.search(body):
                continue
            params = [(re.findall(r"\w+", p) or [""])[-1] for p in split_arguments(code, m.start(2))]
            forwarded = set()
            for bus in self.re_bus.finditer(body):
                bracket = bus.start(2) if bus.group(1) else bus.start(4)
                args = split_arguments(body, bracket)
                if bus.group(3) == "ScheduleEventFire":
                    args = args[1:]
                for arg in args[:2]:
                    if unwrap(arg) in params:
                        forwarded.add(params.index(unwrap(arg)))
            if not forwarded:
                continue
            for call in re.finditer(r"(?<![\w:~.>])" + name + r"\s*(\()", code):
                if m.start() <= call.start() < m.end():
                    continue
                args = split_arguments(code, call.start(1))
                if any(i < len(args) and is_literal(args[i]) for i in forwarded):
                    self.fault(path, code, call.start(), f"{name}: literal event key (use a name from {EVENT_HEADER})")
        for name, with_id in helpers.items():
            for m in re.finditer(r"(?<![\w:~])" + name + r"\s*(\()", code):
                args = split_arguments(code, m.start(1))
                if len(args) >= 2 and not self.is_address(args[0], local_addresses):
                    self.check_pair(path, code, m.start(), f"{name}", args[0], args[1] if with_id else None, is_test,
                                    local_addresses)

    def check_tables(self, path, code):
        """Arrays of pairs that are all task addresses, or all event keys, the headers name."""
        for m in self.re_table.finditer(code):
            rows = split_arguments(code, m.end() - 1)
            pairs = []
            for row in rows:
                if not (row.startswith("{") and row.endswith("}")):
                    break
                cells = split_arguments(row, 0)
                if len(cells) != 2:
                    break
                pairs.append((self.resolve_class(cells[0], ()), literal_value(cells[1])))
            else:
                if pairs and all(p in self.names.address_by_pair for p in pairs):
                    self.fault(path, code, m.start(), "a table of literal task addresses (make it S_TASK_ADDRESS names)")
                elif pairs and all(p in self.names.event_by_pair for p in pairs):
                    self.fault(path, code, m.start(), "a table of literal event keys (make it S_EVENT_ID names)")

    def check_record_tables(self, path, code):
        """Tables of records with a class-code field (struct { int32_t classCode; ... } t[] = ...), or
        with fields that the file hands to the event bus as group or event (Subscribe(e.group, ...))."""
        bus_fields = set()
        for m in self.re_bus.finditer(code):
            bracket = m.start(2) if m.group(1) else m.start(4)
            for arg in split_arguments(code, bracket)[:2]:
                field = re.match(r"^\w+\s*(?:\.|->)\s*(\w+)$", unwrap(arg))
                if field:
                    bus_fields.add(field.group(1))
        layouts = {}
        for m in self.re_record.finditer(code):
            names = []
            for field in m.group(2).split(";"):
                decl = re.sub(r"\[[^\]]*\]", "", field).strip()
                parts = decl.split(",")
                first = re.findall(r"\w+", parts[0])
                if len(first) < 2:
                    continue
                names.append(first[-1])
                names.extend(p.strip() for p in parts[1:])
            columns = [i for i, n in enumerate(names) if n in ("classCode", "nClassCode") or n in bus_fields]
            if not columns:
                continue
            if m.group(3):
                self.check_record_rows(path, code, m.end() - 1, columns, names)
            if m.group(1):
                layouts[m.group(1)] = (columns, names)
        for name, (columns, names) in layouts.items():
            for t in re.finditer(r"\b" + name + r"\s+\w+\s*\[[^\]]*\]\s*=\s*\{", code):
                self.check_record_rows(path, code, t.end() - 1, columns, names)

    def check_record_rows(self, path, code, start, columns, names):
        for row in split_arguments(code, start):
            if row.startswith("{") and row.endswith("}"):
                cells = split_arguments(row, 0)
                for column in columns:
                    if column < len(cells) and is_literal(cells[column]):
                        what = "class code" if names[column] in ("classCode", "nClassCode") else "event key"
                        self.fault(path, code, start, f"a table's {what} column {names[column]} holds "
                                   f"{unwrap(cells[column])} (use a name from the headers)")
                        return

    def check_lookups(self, path, code, is_test, local_addresses):
        for m in self.re_pair_lookup.finditer(code):
            args = split_arguments(code, m.start(1))
            if len(args) >= 2:
                self.check_pair(path, code, m.start(), "task lookup", args[0], args[1], is_test, local_addresses)
        for m in self.re_class_lookup.finditer(code):
            args = split_arguments(code, m.start(1))
            if args and is_literal(args[0]):
                self.fault(path, code, m.start(), f"class-code lookup: literal class code {unwrap(args[0])}")

    def is_event(self, arg, local_events):
        arg = unwrap(arg)
        return arg in self.names.events or arg in local_events

    def check_bus(self, path, code, local_events, local_addresses):
        for m in self.re_bus.finditer(code):
            name = m.group(1) or m.group(3)
            bracket = m.start(2) if m.group(1) else m.start(4)
            args = split_arguments(code, bracket)
            if name == "ScheduleEventFire":
                args = args[1:]
            if not args or self.is_event(args[0], local_events):
                continue
            if name == "MakeKey" and "CEventBus::" not in code[m.start():bracket]:
                continue
            if is_literal(args[0]):
                self.fault(path, code, m.start(), f"event bus {name}: literal group {unwrap(args[0])} (use a name from {EVENT_HEADER})")
                continue
            # The numbered form takes one argument more than the named one.
            if len(args) >= BUS_ARITY[name] and is_literal(args[1]):
                self.fault(path, code, m.start(), f"event bus {name}: literal event {unwrap(args[1])} (use a name from {EVENT_HEADER})")
            if name == "Unsubscribe" and len(args) >= 4 and is_literal(args[2]):
                self.fault(path, code, m.start(), f"event bus Unsubscribe: literal class code {unwrap(args[2])}")

    def check_comparisons(self, path, code):
        for m in self.re_compare.finditer(code):
            after = re.match(r"\s*[!=]=\s*([-+]?\s*(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*)\b", code[m.end():])
            before = re.search(r"(?<![\w.])((?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*)\s*[!=]=\s*$", code[max(0, m.start() - 24):m.start()])
            if after or before:
                self.fault(path, code, m.start(), "comparison of a class code with a literal (use a kTaskClass... name)")
        for m in self.re_expect.finditer(code):
            args = split_arguments(code, m.start(1))
            if len(args) != 2:
                continue
            for a, b in ((args[0], args[1]), (args[1], args[0])):
                if is_literal(a) and re.search(r"(?:\.|->)\s*n\w*ClassCode\s*$|\bGetClassCode\s*\(\s*\)\s*$", b):
                    if "GetClassCode" in b and re.search(r"\b(player|actor|character)\w*\b", b, re.I):
                        continue
                    self.fault(path, code, m.start(), "expected class code written as a literal (use a kTaskClass... name)")

    def check_constants(self, path, code, is_test):
        for m in self.re_constant.finditer(code):
            value = literal_value(m.group(2))
            if value is not None and 0 <= value <= LAST_CLASS_CODE:
                self.fault(path, code, m.start(), f"{m.group(1)} restates a class code (use the kTaskClass... name)")
        for m in self.re_task_body.finditer(code):
            if m.group(1) not in self.derived:
                continue
            i = closing(code, m.end() - 1, BRACES)
            for member in self.re_member.finditer(code, m.end(), i):
                if is_literal(member.group(2)):
                    self.fault(path, code, member.start(), f"{m.group(1)}::{member.group(1)} restates a task address "
                               f"(use the name from {ADDRESS_HEADER})")

    def check_named_pairs(self, path, code, is_test):
        local_addresses, local_events = set(), set()
        for m in self.re_named_pair.finditer(code):
            declared = re.match(r"(?:S_TASK_ADDRESS|S_EVENT_ID)\s*([A-Za-z_]\w*)", code[m.start():])
            args = split_arguments(code, m.start(2))
            if len(args) != 2:
                continue
            kind = m.group(1)
            if declared:
                (local_addresses if kind == "S_TASK_ADDRESS" else local_events).add(declared.group(1))
            if not any(is_literal(a) for a in args):
                continue
            if kind == "S_TASK_ADDRESS":
                pair = (self.resolve_class(args[0], ()), literal_value(args[1]))
                named = self.names.address_by_pair.get(pair)
            else:
                pair = (self.names.groups.get(unwrap(args[0]), literal_value(args[0])), literal_value(args[1]))
                named = self.names.event_by_pair.get(pair)
            if named:
                self.fault(path, code, m.start(), f"{kind} restates {named}")
            elif not is_test:
                header = ADDRESS_HEADER if kind == "S_TASK_ADDRESS" else EVENT_HEADER
                self.fault(path, code, m.start(), f"{kind} built from literals (name it in {header})")
        return local_addresses, local_events

    def check_file(self, full, code):
        path = relpath(self.root, full)
        if path in (ADDRESS_HEADER, EVENT_HEADER) or any(path.startswith(p) for p in EXEMPT):
            return
        is_test = path.startswith("tests/")
        FILE_CONSTANTS.clear()
        for m in self.re_file_constant.finditer(code):
            value = literal_value(m.group(2))
            if value is not None:
                FILE_CONSTANTS[m.group(1)] = value
        # Each form is looked for only in files that hold a word it needs (the scan is slow).
        local_addresses, local_events = self.check_named_pairs(path, code, is_test)
        if "S_TASK_MESSAGE" in code:
            self.check_message(path, code, is_test, local_addresses)
        if any(name in code for name in self.addressed):
            self.check_constructors(path, code, is_test, local_addresses)
        if any(word in code for word in ("Find", "Count", "ExpirePosted")):
            self.check_lookups(path, code, is_test, local_addresses)
        if "group" in code or "lassCode" in code or self.re_bus.search(code):
            self.check_helpers(path, code, is_test, local_addresses)
        if "[2]" in code or "pair" in code:
            self.check_tables(path, code)
        if "struct" in code:
            self.check_record_tables(path, code)
        if any(word in code for word in BUS_ARITY):
            self.check_bus(path, code, local_events, local_addresses)
        if "ClassCode" in code:
            self.check_comparisons(path, code)
        if any(word in code for word in ("Class", "CLASS_", "kId", "kTaskId")):
            self.check_constants(path, code, is_test)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    names = Names(root)
    files = list(source_files(root))
    codes = [strip_code(open(f, encoding="utf-8", errors="replace").read()) for f in files]
    derived, addressed = task_classes(codes)
    checker = Checker(root, names, derived, addressed)
    for full, code in zip(files, codes):
        checker.check_file(full, code)
    faults = names.faults + sorted(set(checker.faults), key=lambda f: (f.split(":")[0], int(f.split(":")[1]) if f.split(":")[1].isdigit() else 0))
    for f in faults:
        print(f)
    if faults:
        print(f"check-addresses: {len(faults)} literal task address(es) or event key(s); name them in "
              f"{ADDRESS_HEADER} or {EVENT_HEADER}", file=sys.stderr)
        return 1
    print(f"address check: {len(files)} sources name their task addresses and event keys "
          f"({len(EXEMPT)} paths exempt)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
