#!/usr/bin/env python3
"""Checks that every default answer a seam keeps in the game is named, with its reason.

A seam is an interface (a class named I + words) that a lower area owns and game set-up fills
with a class of a higher one. An interface method with a body of its own (`virtual bool X()
const { return false; }`, `virtual void Y() {}`) answers that way for ever unless the installed
class or one of its bases declares the method again. Each such method of an interface that
game set-up installs a class for must be named, with the reason the default is the right
answer, in the one list of kept defaults, Client/App/SeamDefaults.h: a comment line
`// IInterface::Method: reason`, whose reason may go on over the comment lines below it that
are indented further. A listed method that is no longer such a default is a stale entry. The
list also names answers of the game's own classes that read a value nothing sets
(`// CClass::Method: reason`); such an entry is stale once the class no longer declares it.

Which class game set-up installs for which interface is read from the sources of Client/App/
(GameSetup.cpp, the Install... functions of Sources/ and Services/, the application's own
hosts): an argument that names an object (&s_Source, &g_FieldTask, &*s_LoginHost,
&GetGameEnvironmentHost(), this, or an object given by reference) whose class derives from an
interface that a declaration of the called function takes (SetFieldScene(IFieldScene*),
Configure(..., IUICursorContext*)), or that is assigned to an interface pointer of a record
(handlers.pHost = this), installs that class for that interface. Classes, their bases and the
methods their bodies declare are read at the text level with the reader of check-members.py.

Prints one line per fault (file:line: what is wrong) and exits 1 when there is any.
Usage: check-seams.py [tree-root]
"""
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the reader below is loaded from its file; leave no cache beside it
_SPEC = importlib.util.spec_from_file_location("check_members", os.path.join(HERE, "check-members.py"))
members = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(members)
strip_code, match_close, find_classes, top_level = (members.strip_code, members.match_close,
                                                     members.find_classes, members.top_level)

SOURCE_FOLDERS = ("Client", "Shared")
SETUP_FOLDER = "Client/App/"
LIST_FILE = "Client/App/SeamDefaults.h"
INTERFACE = re.compile(r"^I[A-Z]\w*$")
ENTRY = re.compile(r"^//\s?([IC][A-Z]\w*)::(~?\w+):\s*(.*)$")
CONTINUED = re.compile(r"^//\s{3,}(\S.*)$")


class Method:
    __slots__ = ("name", "arity", "virtual", "body", "line")


class Class:
    __slots__ = ("name", "path", "line", "bases", "methods")


def split_params(params):
    params = params.strip()
    if not params or params == "void":
        return 0
    return len(top_level(params, ",")) + 1


def read_method(cls_name, head, has_body):
    """The method one statement of a class body declares, or None."""
    head = re.sub(r"^\s*(?:template\s*<[^{};]*>\s*)", "", head)
    if re.match(r"^\s*(using|typedef|friend|static_assert|enum|class|struct|union)\b", head):
        return None
    opens = top_level(head, "(")
    if not opens:
        return None
    before = head[:opens[0]]
    if "=" in [head[i] for i in top_level(before, "=")]:
        return None  # a data member with an initialiser that calls something
    nm = re.search(r"(~?\s*[A-Za-z_]\w*)\s*$", before)
    if not nm or "operator" in before:
        return None
    name = re.sub(r"\s+", "", nm.group(1))
    if name.lstrip("~") == cls_name or name in ("CALYXO_STAND_IN",):
        return None
    close = match_close(head, opens[0])
    after = head[close + 1:]
    m = Method()
    m.name = name
    m.arity = split_params(head[opens[0] + 1:close])
    m.virtual = bool(re.search(r"\bvirtual\b", before))
    m.body = has_body and not re.search(r"=\s*(?:0|default|delete)\b", after)
    m.line = 0
    return m


def class_methods(s, cls):
    """(offset, Method) of every member function declared directly in one class body."""
    res = []
    for start, end, has_body in members.body_statements(s, cls):
        m = read_method(cls.name, s[start:end], has_body)
        if m:
            res.append((start, m))
    return res


def class_bases(s, cls):
    head = s[cls.head:cls.open]
    colon = [k for k in top_level(head, ":")]
    if not colon:
        return []
    bases = []
    text = head[colon[0] + 1:]
    start = 0
    for c in top_level(text, ",") + [len(text)]:
        part = re.sub(r"<.*>", "", text[start:c], flags=re.S)
        part = re.sub(r"\b(public|protected|private|virtual)\b", "", part)
        nm = re.search(r"([A-Za-z_]\w*)\s*$", part)
        if nm:
            bases.append(nm.group(1))
        start = c + 1
    return bases


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def read_tree(root):
    """{relative path: text} of every header of the tree and of set-up's sources: a class that
    set-up installs, its bases, the objects set-up hands over and the functions it hands them
    to are all declared there."""
    files = {}
    for top in SOURCE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for f in sorted(filenames):
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if f.endswith(".h") or (f.endswith(".cpp") and rel.startswith(SETUP_FOLDER)):
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        files[rel] = fh.read()
    return files


# Where a class may be defined (read on the raw text; the file is read in full only when needed).
DEFINITION = re.compile(r"\b(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?[:{]")
# The objects game set-up hands over: globals, statics and members (g_..., s_..., m_...) of a
# class, possibly kept in a std::optional; functions that answer a reference or pointer to one, by its class or
# (a getter of set-up's sources) by an object it returns; and `this` in a member function.
OBJECT = re.compile(r"\b(C[A-Z]\w*)\s*>?\s+((?:[gs]|m)_\w+)\s*[;({=\[]")
GETTER = re.compile(r"\b(C[A-Z]\w*)\s*[&*]\s*([A-Z]\w*)\s*\(\s*\)\s*[;{]")
GETTER_OF_OBJECT = re.compile(r"\bI[A-Z]\w*\s*[&*]\s*([A-Z]\w*)\s*\(\s*\)\s*\{\s*return\s+&?\s*([gs]_\w+)\s*;")
MEMBER_DEFINITION = re.compile(r"^(?:[^\s#};][^;{}]*?\b)?(C[A-Z]\w*)::~?[A-Za-z_]\w*\s*\(", re.M)
# Where set-up hands them: an interface parameter of a function declaration
# (SetFieldScene(IFieldScene* scene)), or an interface pointer a record holds (pHost).
PARAM_INTERFACE = re.compile(r"\b(I[A-Z]\w*)\s*(?:const\s*)?[*&]")
FUNCTION_NAME = re.compile(r"([A-Za-z_]\w*)\s*$")
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "new", "delete", "catch", "decltype",
            "static_cast", "dynamic_cast", "reinterpret_cast", "const_cast"}
FIELD = re.compile(r"\b(I[A-Z]\w*)\s*\*\s*([A-Za-z_]\w*)\s*(?:=\s*nullptr\s*)?;")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
ASSIGNMENT = re.compile(r"(?:\.|->)\s*([A-Za-z_]\w*)\s*=(?!=)([^;]*);")
ARG_OBJECT = re.compile(r"&\s*\*?\s*([A-Za-z_]\w*)\s*(\(\s*\))?|(?<![\w.>])\*?\s*(this)\b")


class Tree:
    """The sources, with each file's classes read the first time one of them is asked for."""

    def __init__(self, files):
        self.files = files
        self.where = {}         # class name -> files that may define it
        self.parsed = {}        # file -> {class name: [Class]}
        self.stripped = {}
        for rel, text in files.items():
            for m in DEFINITION.finditer(text):
                self.where.setdefault(m.group(1), []).append(rel)

    def code(self, rel):
        if rel not in self.stripped:
            self.stripped[rel] = strip_code(self.files[rel])
        return self.stripped[rel]

    def classes_of(self, rel):
        if rel not in self.parsed:
            s = self.code(rel)
            found = {}
            for cls in find_classes(s):
                if not cls.name:
                    continue
                c = Class()
                c.name, c.path, c.line = cls.name, rel, line_of(s, cls.head)
                c.bases = class_bases(s, cls)
                c.methods = []
                for off, m in class_methods(s, cls):
                    m.line = line_of(s, off + len(s[off:off + 400]) - len(s[off:off + 400].lstrip()))
                    c.methods.append(m)
                found.setdefault(c.name, []).append(c)
            self.parsed[rel] = found
        return self.parsed[rel]

    def find(self, name, near):
        """The definition of a class name, the one in or beside the file `near` first."""
        paths = sorted(self.where.get(name, []),
                       key=lambda p: (os.path.splitext(p)[0] != os.path.splitext(near)[0], p))
        for p in paths:
            found = self.classes_of(p).get(name)
            if found:
                return found[0]
        return None

    def find_anywhere(self, root, name):
        """As find, reading the sources of every area when no header or set-up source defines
        the class (a class of one source file's own, handed out by a getter beside it)."""
        found = self.find(name, "")
        if found is None:
            for top in SOURCE_FOLDERS:
                for dirpath, _, filenames in os.walk(os.path.join(root, top)):
                    for f in filenames:
                        rel = os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")
                        if f.endswith(".cpp") and rel not in self.files:
                            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as fh:
                                text = fh.read()
                            if name in text and re.search(r"\b(?:class|struct)\s+%s\b" % name, text):
                                self.files[rel] = text
                                self.where.setdefault(name, []).append(rel)
            found = self.find(name, "")
        return found

    def closure(self, c):
        """The class and all its bases, nearest first."""
        seen, order, todo = set(), [], [c]
        while todo:
            k = todo.pop(0)
            if id(k) in seen:
                continue
            seen.add(id(k))
            order.append(k)
            for b in k.bases:
                bc = self.find(b, k.path)
                if bc:
                    todo.append(bc)
        return order


def find_installs(files, tree):
    """{(interface, class name): (file, line)} of every class set-up installs for an interface."""
    objects = {}        # (file or None, name) -> class names
    getters = {}        # function name -> class name, or (file, object name)
    takes = {}          # function or field name -> interfaces it takes
    for rel, text in files.items():
        for m in OBJECT.finditer(text):
            name = m.group(2)
            objects.setdefault((rel if name.startswith("s_") else None, name), set()).add(m.group(1))
        for m in GETTER.finditer(text):
            getters[m.group(2)] = m.group(1)
        for m in PARAM_INTERFACE.finditer(text):
            open_ = text.rfind("(", 0, m.start())
            if open_ < 0 or text.find(")", open_, m.start()) >= 0:
                continue
            fn = FUNCTION_NAME.search(text, max(0, open_ - 80), open_)
            if fn and fn.group(1) not in KEYWORDS:
                takes.setdefault(fn.group(1), set()).add(m.group(1))
        for m in FIELD.finditer(text):
            takes.setdefault(m.group(2), set()).add(m.group(1))

    def object_classes(rel, s, pos, name, called):
        """The classes an object that an argument names may have (members of several classes
        may share a name)."""
        if name == "this":
            owner = None
            for d in MEMBER_DEFINITION.finditer(s, 0, pos):
                owner = d.group(1)
            return {owner} if owner else set()
        if called:
            got = getters.get(name)
            if isinstance(got, tuple):
                return objects.get(got) or objects.get((None, got[1]), set())
            return {got} if got else set()
        return objects.get((rel, name)) or objects.get((None, name), set())

    installed = {}      # (interface, class name) -> (file, line) of the first installing call
    setup = [rel for rel in files if rel.startswith(SETUP_FOLDER) and rel.endswith(".cpp")]
    for rel in setup:
        for m in GETTER_OF_OBJECT.finditer(tree.code(rel)):
            getters[m.group(1)] = (rel, m.group(2))
    for rel in setup:
        s = tree.code(rel)
        handed = []     # (offset, interfaces, argument text)
        for m in CALL.finditer(s):
            interfaces = takes.get(m.group(1))
            if interfaces:
                close = match_close(s, m.end() - 1)
                args = s[m.end():close]
                start = 0
                for cut in top_level(args, ",") + [len(args)]:
                    handed.append((m.start(), interfaces, args[start:cut]))
                    start = cut + 1
        for m in ASSIGNMENT.finditer(s):
            interfaces = takes.get(m.group(1))
            if interfaces:
                handed.append((m.start(), interfaces, m.group(2)))
        for pos, interfaces, arg in handed:
            refs = [(n or t, bool(p)) for n, p, t in ARG_OBJECT.findall(arg)]
            bare = re.match(r"^\s*([A-Za-z_]\w*)\s*$", arg)
            if bare and bare.group(1) != "this":
                refs.append((bare.group(1), False))
            for name, called in refs:
                for cname in sorted(object_classes(rel, s, pos, name, called)):
                    c = tree.find(cname, rel)
                    for k in tree.closure(c) if c else ():
                        if k.name in interfaces:
                            installed.setdefault((k.name, c.name), (rel, line_of(s, pos)))
    return installed


def kept_defaults(tree, installed):
    """{"I::M": (interface Class, Method, [installed class names])} of every method with a body
    of its own that an installed class keeps."""
    defaults = {}       # "I::M" -> (interface Class, Method, [installed class names])
    for (iname, cname) in sorted(installed):
        c = tree.find(cname, installed[(iname, cname)][0])
        chain = tree.closure(c)
        iface = next(k for k in chain if k.name == iname)
        for ik in tree.closure(iface):
            if not INTERFACE.match(ik.name):
                continue
            for m in ik.methods:
                if not (m.virtual and m.body) or m.name.startswith("~"):
                    continue
                overridden = any(k is not ik and any(o.name == m.name and o.arity == m.arity for o in k.methods)
                                 and not (INTERFACE.match(k.name) and k in tree.closure(ik))
                                 for k in chain)
                if overridden:
                    continue
                key = "%s::%s" % (ik.name, m.name)
                defaults.setdefault(key, (ik, m, []))[2].append(cname)
    return defaults


def read_list(path):
    """({"X::M": [line, reason]}, faults) of the list of kept defaults."""
    faults = []
    listed = {}
    if not os.path.isfile(path):
        return listed, ["%s:1: the list of kept defaults is missing" % LIST_FILE]
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().split("\n")
    current = None
    for number, line in enumerate(lines, 1):
        m = ENTRY.match(line)
        if m:
            key = "%s::%s" % (m.group(1), m.group(2))
            if key in listed:
                faults.append("%s:%d: %s is listed twice" % (LIST_FILE, number, key))
            listed[key] = [number, m.group(3).strip()]
            current = key
            continue
        cm = CONTINUED.match(line)
        if cm and current:
            listed[current][1] += " " + cm.group(1).strip()
            continue
        current = None
    return listed, faults


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(HERE, ".."))
    files = read_tree(root)
    tree = Tree(files)
    installed = find_installs(files, tree)
    defaults = kept_defaults(tree, installed)
    listed, faults = read_list(os.path.join(root, LIST_FILE))
    for key, (number, reason) in sorted(listed.items(), key=lambda kv: kv[1][0]):
        if not reason:
            faults.append("%s:%d: %s is listed without a reason" % (LIST_FILE, number, key))
        if INTERFACE.match(key.split("::")[0]):
            if key not in defaults:
                faults.append("%s:%d: stale entry: %s is no longer a default that an installed class keeps"
                              % (LIST_FILE, number, key))
            continue
        # A class's own answer of a value that nothing sets: the class must still declare it.
        cname, method = key.split("::")
        c = tree.find_anywhere(root, cname)
        if c is None or not any(m.name == method for m in c.methods):
            faults.append("%s:%d: stale entry: %s is no longer declared" % (LIST_FILE, number, key))
    for key, (ik, m, kept_by) in sorted(defaults.items()):
        if key not in listed:
            faults.append("%s:%d: %s keeps its default body in %s (installed by game set-up): "
                          "answer it there, or name it with its reason in %s"
                          % (ik.path, m.line, key, ", ".join(sorted(set(kept_by))), LIST_FILE))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("seam check: %d fault(s); every default an installed class keeps is named with its reason in %s"
              % (len(faults), LIST_FILE), file=sys.stderr)
        return 1
    print("seam check: %d interfaces installed by game set-up keep %d default answers, each named with its reason"
          % (len({k[0] for k in installed}), len(defaults)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
