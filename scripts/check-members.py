#!/usr/bin/env python3
"""Checks that every data member named m_... follows the house naming convention.

A member's name is m_ + a short lower-case prefix chosen by its declared type + a capitalised
name (m_pDevice, m_nCount, m_aEntries). The prefix by type:
  bool                                    b      m_bOpen
  integer, enum, size                     n      m_nCount; u, dw and b (a flag held in an
                                                 integer) are kept where they stand; an HRESULT
                                                 may be hr; BOOL counts as a bool
  float, double                           f      m_fScale
  engine vector (S_VECTOR4, D3DXVECTOR4)  v      m_vPosition
  matrix (S_MATRIX44, D3DMATRIX)          m      m_mWorld
  handle (HANDLE, HWND, SOCKET, ...)      h      m_hEvent
  pointer, std::unique_ptr, shared_ptr    p      m_pDevice; a void* or const char* that holds
                                                 a handle may be h (m_hWnd), a character
                                                 pointer psz
  pointer to pointer                      pp     m_ppList
  function pointer, std::function         pfn    m_pfnClock
  C array                  a + the element's prefix: m_anIds, m_afWeights, m_apItems; arrays
                           of vectors, matrices, records and strings add nothing (m_aEntries);
                           a char or wchar_t array is a string: sz (m_szName; awc is kept)
  anything else held by value (a class, a record, a std container or string, a template
  parameter)                              none   m_SkillBook, m_Entries, m_Name (str is kept
                                                 for strings)
  A reference takes the prefix of what it refers to.
Members without the m_ prefix (fields of plain records, constants, s_ statics) are not checked,
nor is Platform/, which keeps the names of the APIs it stands in for.

Prints one line per member that breaks the rule (file:line: the member, its type and the name
the rule gives it) and exits 1 when there is any. Usage: check-members.py [tree-root]
Declarations are read at the text level: comments, literals and preprocessor lines are blanked,
class bodies are found by their braces, and types are resolved through the typedefs, aliases
and enums declared anywhere in the tree (Platform/ included) and a list of platform types.
"""
import os
import re
import sys

CHECKED_FOLDERS = ("Client", "Shared", "Launcher", "tools", "tests")
TYPE_FOLDERS = CHECKED_FOLDERS + ("Platform",)
SUFFIXES = (".h", ".hpp", ".cpp", ".inl")

# ---------------------------------------------------------------------------------------------
# Reading the text

_BLANKABLE = re.compile(
    r"(?P<raw>R\"(?P<delim>[^ ()\\\t\n]{0,16})\(.*?\)(?P=delim)\")"
    r"|(?P<num>(?<![\w])\d\w*'[\w']*)"
    r"|(?P<lc>//[^\n]*)"
    r"|(?P<bc>/\*.*?\*/)"
    r"|(?P<str>\"(?:\\.|[^\"\\\n])*\")"
    r"|(?P<chr>'(?:\\.|[^'\\\n])*')"
    r"|(?P<pp>^[ \t]*\#(?:\\\n|/\*.*?\*/|[^\n])*)",
    re.S | re.M)


def _blank(text):
    return re.sub(r"[^\n]", " ", text)


def strip_code(text):
    """Comments, string and character literals and preprocessor lines become spaces; newlines
    and the offset of every character stay where they were."""
    def repl(m):
        kind = m.lastgroup
        if kind == "num":
            return m.group(0)  # a digit separator (1'000) opens no literal
        s = m.group(0)
        if kind == "raw" and m.start() > 0 and (m.string[m.start() - 1].isalnum() or m.string[m.start() - 1] == "_") \
                and not m.string[max(0, m.start() - 2):m.start()] in ("u8", ) and m.string[m.start() - 1] not in "uUL8":
            return s  # an identifier ending in R before a string: not a raw string
        if kind in ("str", "raw", "chr"):
            q = s.index('"') if kind != "chr" else s.index("'")
            return s[:q + 1] + _blank(s[q + 1:-1]) + s[-1]
        return _blank(s)
    return _BLANKABLE.sub(repl, text)


_CLOSE = {"(": ")", "[": "]", "{": "}"}


def match_close(s, i):
    """Offset of the bracket that closes the one at s[i] ((), [] and {} nest)."""
    depth = 0
    n = len(s)
    while i < n:
        c = s[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return n - 1


_CLASS_KEY = re.compile(r"\b(class|struct|union)\b")
_ATTRS = re.compile(r"\s*(?:\[\[.*?\]\]|alignas\s*\((?:[^()]|\([^()]*\))*\)|__declspec\s*\([^()]*\)|"
                    r"__attribute__\s*\(\(.*?\)\))\s*", re.S)
_QUALIFIED = re.compile(r"\s*([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)")


class ClassBody:
    __slots__ = ("kind", "name", "head", "open", "close", "parent")

    def __init__(self, kind, name, head, open_, close):
        self.kind, self.name, self.head, self.open, self.close = kind, name, head, open_, close
        self.parent = None


def find_classes(s):
    """Every class, struct and union definition of stripped text, with the class around it."""
    found = []
    for m in _CLASS_KEY.finditer(s):
        if re.search(r"\benum\s*$", s[max(0, m.start() - 20):m.start()]):
            continue
        i = m.end()
        a = _ATTRS.match(s, i)
        while a and a.end() > i:
            i = a.end()
            a = _ATTRS.match(s, i)
        name = ""
        nm = _QUALIFIED.match(s, i)
        if nm and nm.group(1) != "final":
            name = re.sub(r"\s+", "", nm.group(1)).split("::")[-1]
            i = nm.end()
        fm = re.compile(r"\s*final\b").match(s, i)
        if fm:
            i = fm.end()
        while i < len(s) and s[i] in " \t\n":
            i += 1
        if i < len(s) and s[i] == "<" and name:
            # Arguments of a specialisation: struct X<int> {
            depth = 0
            while i < len(s) and s[i] not in ";{}":
                if s[i] == "<":
                    depth += 1
                elif s[i] == ">":
                    depth -= 1
                    if depth == 0:
                        i += 1
                        break
                i += 1
            while i < len(s) and s[i] in " \t\n":
                i += 1
        if i < len(s) and s[i] == ":" and not s.startswith("::", i):
            j = i + 1
            while j < len(s) and s[j] not in "{;":
                if s[j] == "(":
                    j = match_close(s, j)
                j += 1
            i = j
        if i < len(s) and s[i] == "{":
            found.append(ClassBody(m.group(1), name, m.start(), i, match_close(s, i)))
    for c in found:
        for o in found:
            if o is not c and o.open < c.head and c.close <= o.close:
                if c.parent is None or o.open > c.parent.open:
                    c.parent = o
    return found


def top_level(text, wanted):
    """Offsets of the characters in `wanted` that stand outside (), [], {} and the angle
    brackets of template arguments."""
    res = []
    depth = 0
    angle = 0
    for i, c in enumerate(text):
        if depth == 0 and angle == 0 and c in wanted:
            if c == ":" and (text.startswith("::", i) or (i > 0 and text[i - 1] == ":")):
                pass
            else:
                res.append(i)
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c == "<" and not text.startswith("<<", i) and i > 0 and \
                re.search(r"[\w>]\s*$", text[max(0, i - 40):i]) and \
                not re.search(r"\boperator\s*$", text[max(0, i - 40):i]):
            angle += 1
        elif depth == 0 and c == ">" and angle > 0:
            angle -= 1
    return res


_ACCESS = re.compile(r"(?:^|[;})\n])\s*(public|private|protected)\s*$")
_SKIP_STATEMENT = re.compile(r"^\s*(using|typedef|friend|static_assert|template|namespace|operator)\b")
_TYPE_HEAD = re.compile(r"^\s*(?:(?:static|const|constexpr|mutable|inline|volatile)\s+)*"
                        r"(class|struct|union|enum)\b")
_FUNCTION_POINTER = re.compile(
    r"^\(\s*(?:[A-Za-z_]\w*\s+)?((?:[A-Za-z_]\w*\s*::\s*)*)\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*\)")
_LEADING_MACRO = re.compile(r"^\s*[A-Z_][A-Z0-9_]*\s*\([^()]*\)\s*\n")


class Member:
    """One data member: its name, where its name stands, and its declared type in parts."""
    __slots__ = ("name", "offset", "type", "ptr", "ref", "dims", "pfn", "static", "cls",
                 "cls_kind", "template_params", "path")

    def __repr__(self):
        return "%s %s%s%s (%s)" % (self.type, "*" * self.ptr, self.name, "[]" * self.dims, self.cls)


def parse_declaration(stmt):
    """The data members one statement of a class body declares:
    [(name, offset in stmt, base type, pointer depth, reference, array dims, function pointer)]."""
    st = stmt
    a = _ATTRS.match(st)
    if a and a.end() > 0:
        st = " " * a.end() + st[a.end():]
    mm = _LEADING_MACRO.match(st)
    if mm and re.search(r"[A-Za-z_]", st[mm.end():]):
        st = " " * mm.end() + st[mm.end():]  # a macro before a member: DECLARE_SERIAL(X)
    if not st.strip() or _SKIP_STATEMENT.match(st) or re.search(r"\boperator\b", st):
        return []
    inline_type = None
    th = _TYPE_HEAD.match(st)
    if th:
        br = st.find("{")
        if br >= 0:
            # Declarators after an inline type body: struct { ... } m_pos;
            close = match_close(st, br)
            inline_type = re.sub(r"\s+", " ", st[th.start(1):br]).strip() + " {}"
            st = st[:th.start(1)] + " " * (close + 1 - th.start(1)) + st[close + 1:]
            if not re.search(r"[A-Za-z_]", st):
                return []
        elif re.match(r"^\s*(class|struct|union|enum(\s+class)?)\s+[A-Za-z_][\w:]*\s*(:[^;]*)?$", st):
            return []  # a forward declaration
    parts = []
    start = 0
    for c in top_level(st, ",") + [len(st)]:
        part = st[start:c]
        eq = top_level(part, "=")
        parts.append((start, part[:eq[0]] if eq else part))
        start = c + 1
    head = parts[0][1]
    paren = top_level(head, "(")
    fp = None
    if paren:
        fp = _FUNCTION_POINTER.match(head[paren[0]:])
        if not fp:
            return []  # a function
        after = head[paren[0] + fp.end():].lstrip()
        if after.startswith("["):
            # A pointer to an array: float (*m_pPath)[3].
            return [(fp.group(2), paren[0] + fp.start(2), head[:paren[0]].strip(), 1, False, 0, False)]
        return [(fp.group(2), paren[0] + fp.start(2), head[:paren[0]].strip(), 1, False, 0, True)]
    decls = []
    base_type = inline_type
    for k, (off, part) in enumerate(parts):
        stops = top_level(part, "[{:")
        end = stops[0] if stops else len(part)
        core = part[:end].rstrip()
        nm = re.search(r"([A-Za-z_]\w*)\s*$", core)
        if not nm or nm.group(1) in ("const", "override", "final", "noexcept", "default", "delete"):
            return decls
        before = core[:nm.start()]
        tail = part[end:]
        dims = 0
        while True:
            dm = re.match(r"\s*\[", tail)
            if not dm:
                break
            tail = tail[match_close(tail, dm.end() - 1) + 1:]
            dims += 1
        if k == 0 and inline_type is None:
            base = re.sub(r"(\*\s*)const\s*$", r"\1", before.rstrip())
            base_type = re.match(r"^(.*?)([\s*&]*)$", base, re.S).group(1)
            quals = before[len(base_type):]
        else:
            quals = before
        if not base_type or not base_type.strip():
            return decls
        decls.append((nm.group(1), off + nm.start(), base_type.strip(), quals.count("*"),
                      "&" in quals, dims, False))
    return decls


def _function_head(head):
    """'fn' when the text before a '{' in a class body opens a function body, 'init' when it is
    a constructor whose initializer list is still going on, None otherwise."""
    eq = top_level(head, "=")
    h = head[:eq[0]] if eq else head
    if eq and "operator" not in h:
        return None
    pos = top_level(h, "(")
    if not pos:
        return None
    if "operator" not in h and _FUNCTION_POINTER.match(h[pos[0]:]):
        return None
    if re.search(r"\)[\s\w&]*:(?!:)", h[pos[0]:]):
        return "init"
    return "fn"


def body_statements(s, cls):
    """(start, end, has body) of every statement directly in one class body: a declaration ends
    at its ';' (end), a function definition at the '{' of its body (end); nested types, brace
    initialisers and the braces of constructors' initializer lists are stepped over."""
    i = cls.open + 1
    stmt = i
    while i < cls.close:
        c = s[i]
        if c == "{":
            j = match_close(s, i)
            head = s[stmt:i]
            th = _TYPE_HEAD.match(head)
            if th and not re.search(r"[=(]", head[:th.end()]):
                i = j + 1  # a nested type, read on its own; declarators may follow
                continue
            fn = _function_head(head)
            if fn:
                prev = head.rstrip()[-1:]
                if fn == "init" and (prev.isalnum() or prev in "_>"):
                    i = j + 1  # a brace in a constructor's initializer list
                    continue
                yield stmt, i, True
                stmt = i = j + 1
                continue
            i = j + 1  # a brace initializer
            continue
        if c in "([":
            i = match_close(s, i) + 1
            continue
        if c == ";":
            yield stmt, i, False
            stmt = i + 1
        elif c == ":" and s[i + 1:i + 2] != ":" and s[i - 1:i] != ":" and _ACCESS.search(s[stmt:i]):
            stmt = i + 1
        i += 1


def members_of(s, cls):
    """(statement start, declaration) of every data member declared directly in one class body."""
    res = []
    for start, end, has_body in body_statements(s, cls):
        if not has_body:
            for d in parse_declaration(s[start:end]):
                res.append((start, d))
    return res


def _template_params(s, cls):
    m = re.search(r"template\s*<([^{};]*)>\s*$", s[max(0, cls.head - 400):cls.head])
    if not m:
        return frozenset()
    return frozenset(re.findall(r"(?:class|typename)\s*(?:\.\.\.)?\s*([A-Za-z_]\w*)", m.group(1)))


def file_members(text, path="", stripped=None):
    """Every data member declared in one file's classes."""
    s = stripped if stripped is not None else strip_code(text)
    out = []
    for cls in find_classes(s):
        owner = cls
        while owner.name == "" and owner.parent is not None:
            owner = owner.parent  # members of an anonymous struct or union
        tparams = _template_params(s, cls)
        p = cls
        while p.parent is not None:
            p = p.parent
            tparams = tparams | _template_params(s, p)
        for stmt, (name, rel, base, ptr, ref, dims, pfn) in members_of(s, cls):
            m = Member()
            m.name, m.offset, m.type, m.ptr, m.ref, m.dims, m.pfn = name, stmt + rel, base, ptr, ref, dims, pfn
            m.static = bool(re.search(r"\bstatic\b", base))
            m.cls, m.cls_kind, m.template_params, m.path = owner.name, owner.kind, tparams, path
            out.append(m)
    return out


# ---------------------------------------------------------------------------------------------
# Types

INTEGERS = set("""char wchar_t char16_t char32_t short int long unsigned signed
int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t size_t ptrdiff_t intptr_t
uintptr_t ssize_t off_t time_t clock_t intmax_t uintmax_t __int64
DWORD WORD BYTE UINT INT LONG ULONG SHORT USHORT UCHAR CHAR WCHAR TCHAR DWORD_PTR UINT_PTR
INT_PTR LONG_PTR ULONG_PTR LPARAM WPARAM LRESULT HRESULT SIZE_T ATOM COLORREF LCID LANGID
MMRESULT D3DCOLOR FOURCC LONGLONG ULONGLONG DWORD64 UINT32 UINT64 INT32 INT64 UINT16
INT16 UINT8 INT8 u_long u_short u_char socklen_t""".split())
# Enumerations of the platform headers (the tree's own enums are read from its sources).
PLATFORM_ENUMS = set("""D3DFORMAT D3DPRIMITIVETYPE D3DPOOL D3DRESOURCETYPE D3DTRANSFORMSTATETYPE
D3DRENDERSTATETYPE D3DSAMPLERSTATETYPE D3DTEXTURESTAGESTATETYPE D3DTEXTUREFILTERTYPE D3DCULL
D3DBLEND D3DBLENDOP D3DCMPFUNC D3DDEVTYPE D3DMULTISAMPLE_TYPE D3DSWAPEFFECT D3DDECLTYPE
D3DDECLUSAGE D3DDECLMETHOD D3DFILLMODE D3DSHADEMODE D3DSTENCILOP D3DTEXTUREADDRESS D3DFOGMODE
D3DZBUFFERTYPE D3DLIGHTTYPE D3DQUERYTYPE D3DBACKBUFFER_TYPE D3DCUBEMAP_FACES D3DTEXTUREOP
D3DXPARAMETER_CLASS D3DXPARAMETER_TYPE D3DXREGISTER_SET DSBPLAY""".split())
BOOLS = {"bool", "BOOL", "BOOLEAN"}
FLOATS = {"float", "double", "FLOAT", "DOUBLE"}
VECTORS = {"S_VECTOR4", "S_VECTOR3", "S_VECTOR2", "D3DXVECTOR2", "D3DXVECTOR3", "D3DXVECTOR4",
           "D3DVECTOR"}
MATRICES = {"S_MATRIX44", "D3DXMATRIX", "D3DMATRIX", "D3DXMATRIXA16"}
HANDLES = set("""HANDLE HWND HDC HINSTANCE HMODULE HICON HCURSOR HBRUSH HFONT HBITMAP HMENU HKEY
HGLOBAL HRGN HPEN HGDIOBJ HMONITOR HHOOK HIMC HKL HACCEL HMMIO HWAVEOUT HWAVEIN HRSRC HLOCAL
HPALETTE HDESK HWINSTA HTASK D3DXHANDLE HMIXER HMIDIOUT HDROP SOCKET""".split())
SMART_POINTERS = {"unique_ptr", "shared_ptr", "weak_ptr", "ComPtr", "CComPtr"}
FUNCTIONS = {"function"}
# Function pointer types of the platform headers.
FUNCTION_POINTERS = {"FARPROC", "NEARPROC", "PROC", "WNDPROC", "DLGPROC", "TIMERPROC", "HOOKPROC",
                     "LPTHREAD_START_ROUTINE", "PTHREAD_START_ROUTINE", "LPTIMECALLBACK"}
WRAPPERS = {"atomic"}   # takes the prefix of what it wraps
CHARACTERS = {"char", "wchar_t", "WCHAR", "TCHAR", "CHAR", "char16_t", "char32_t"}
STRINGS = {"string", "wstring", "basic_string", "CString", "CStringW", "CStringA", "string_view",
           "wstring_view"}
QUALIFIERS = re.compile(r"\b(const|volatile|static|mutable|constexpr|inline|struct|class|enum|union|"
                        r"typename|thread_local|signed)\b")


class TypeTable:
    """The typedefs, aliases and enums declared in the tree, to see what a type name stands for."""

    def __init__(self):
        self.aliases = {}   # name -> (type text, pointer depth, array dims, is function pointer)
        self.enums = set()
        self.records = set()

    def read(self, stripped):
        s = stripped
        for m in re.finditer(r"\benum\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)\s*[:{]", s):
            self.enums.add(m.group(1))
        for m in re.finditer(r"\b(?:class|struct|union)\s+([A-Za-z_]\w*)\b", s):
            self.records.add(m.group(1))
        for m in re.finditer(r"\busing\s+([A-Za-z_]\w*)\s*=\s*([^;]*);", s):
            text = m.group(2).strip()
            fp = re.search(r"\(\s*(?:__\w+\s+|WINAPI\s+|CALLBACK\s+|APIENTRY\s+)?"
                           r"(?:[A-Za-z_]\w*\s*::\s*)*\*\s*\)", text)
            self._alias(m.group(1), text, bool(fp))
        for m in re.finditer(r"\btypedef\s+([^;{}]*(?:\{[^{}]*(?:\{[^{}]*\}[^{}]*)*\}[^;{}]*)?);", s):
            body = m.group(1)
            fp = re.search(r"\(\s*(?:\w+\s+)?(?:[A-Za-z_]\w*\s*::\s*)*\*\s*([A-Za-z_]\w*)\s*\)\s*\(", body)
            if fp:
                self._alias(fp.group(1), body, True)
                continue
            brace = body.rfind("}")
            if brace >= 0:
                base = "struct " + (re.search(r"(?:struct|union|class|enum)\s*([A-Za-z_]\w*)?", body).group(1) or "")
                decls = body[brace + 1:]
                if body.lstrip().startswith("enum"):
                    for name in re.findall(r"([A-Za-z_]\w*)", decls):
                        self.enums.add(name)
                    continue
            else:
                tm = re.match(r"^(.*?)([\s*&]*)([A-Za-z_]\w*)\s*((?:\[[^\]]*\])*)\s*(?:,(.*))?$", body, re.S)
                if not tm:
                    continue
                base = tm.group(1)
                decls = body[len(tm.group(1)):]
            for d in decls.split(","):
                dm = re.match(r"^([\s*&]*)([A-Za-z_]\w*)\s*((?:\[[^\]]*\])*)\s*$", d)
                if dm:
                    text = base + dm.group(1) + ("[]" * dm.group(3).count("["))
                    self._alias(dm.group(2), text, False)

    def _alias(self, name, text, is_function):
        text = text.strip()
        if name in self.aliases and self.aliases[name][3] >= is_function:
            return
        if not is_function and re.search(r"\b" + re.escape(name) + r"\b", text):
            return  # typedef struct X X;
        self.aliases[name] = (text, 0, 0, is_function)


def split_type(text):
    """A type's text as (leaf name, template arguments text, pointer depth, array dims)."""
    t = QUALIFIERS.sub(" ", text)
    ptr = 0
    # Array bounds count only outside template arguments (std::unique_ptr<uint8_t[]> is none).
    lt = t.find("<")
    outer = t[:lt] + t[t.rfind(">") + 1:] if lt >= 0 and ">" in t else t
    dims = outer.count("[]")
    if dims:
        t = t[:lt].replace("[]", " ") + t[lt:t.rfind(">") + 1] + t[t.rfind(">") + 1:].replace("[]", " ") \
            if lt >= 0 and ">" in t else t.replace("[]", " ")
    # Trailing stars and references belong to the type.
    while True:
        t = t.rstrip()
        if t.endswith("*"):
            ptr += 1
            t = t[:-1]
        elif t.endswith("&"):
            t = t[:-1]
        else:
            break
    args = ""
    lt = t.find("<")
    if lt >= 0:
        args = t[lt + 1:t.rfind(">")] if ">" in t else t[lt + 1:]
        t = t[:lt]
    words = re.findall(r"[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*", t)
    if not words:
        return "", args, ptr, dims
    # "unsigned long long", "long double": the builtin words make one name.
    builtin = [w for w in words if w in ("unsigned", "long", "short", "int", "char", "double")]
    if len(builtin) == len(words) and builtin:
        if "double" in builtin:
            return "double", "", ptr, dims
        if "char" in builtin:
            plain = not re.search(r"\b(unsigned|signed)\b", text)
            return ("char" if plain else "int"), "", ptr, dims
        return "int", "", ptr, dims
    leaf = re.sub(r"\s+", "", words[-1]).split("::")[-1]
    return leaf, args, ptr, dims


def t_without_bounds(text):
    """A type's text without the array bounds that stand outside its template arguments."""
    lt = text.find("<")
    if lt < 0 or ">" not in text:
        return text.replace("[]", "")
    gt = text.rfind(">")
    return text[:lt].replace("[]", "") + text[lt:gt + 1] + text[gt + 1:].replace("[]", "")


def first_template_argument(args):
    depth = 0
    for i, c in enumerate(args):
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
        elif c == "," and depth == 0:
            return args[:i]
    return args


def classify_type(text, table, tparams=frozenset(), ptr=0, dims=0, pfn=False, depth=0):
    """The kind of a declared type: ('array', element kind) or one of bool, int, float, vector,
    matrix, handle, pointer, pointer2, charpointer, voidpointer, function, string, object."""
    if pfn:
        return "function"
    leaf, args, p2, d2 = split_type(text)
    ptr += p2
    dims += d2
    if dims:
        return ("array", classify_type(t_without_bounds(text), table, tparams, ptr, 0, False, depth))
    if leaf in SMART_POINTERS:
        return "pointer"
    if leaf in WRAPPERS and args and ptr == 0:
        return classify_type(first_template_argument(args), table, tparams, 0, 0, False, depth)
    if (leaf in FUNCTIONS or leaf in FUNCTION_POINTERS) and ptr == 0:
        return "function"
    if leaf in STRINGS and ptr == 0:
        return "string"
    if leaf in table.aliases and leaf not in tparams and depth < 10 and not args:
        atext, _, _, afn = table.aliases[leaf]
        if afn:
            return "function" if ptr == 0 else ("pointer" if ptr == 1 else "pointer2")
        inner = classify_type(atext, table, tparams, 0, 0, False, depth + 1)
        if ptr == 0:
            return inner
        if isinstance(inner, tuple):
            return "pointer" if ptr == 1 else "pointer2"
        ptr += {"pointer": 1, "charpointer": 1, "voidpointer": 1, "pointer2": 2}.get(inner, 0)
        base = {"charpointer": "char", "voidpointer": "void"}.get(inner)
        if base and ptr == 1:
            return inner
        return "pointer" if ptr == 1 else "pointer2"
    if ptr >= 2:
        return "pointer2"
    if ptr == 1:
        if leaf in CHARACTERS:
            return "charpointer"
        if leaf == "void":
            return "voidpointer"
        return "pointer"
    if leaf in BOOLS:
        return "bool"
    if leaf in INTEGERS or leaf in table.enums or leaf in PLATFORM_ENUMS:
        return "hresult" if leaf == "HRESULT" else "int"
    if leaf in FLOATS:
        return "float"
    if leaf in VECTORS:
        return "vector"
    if leaf in MATRICES:
        return "matrix"
    if leaf in HANDLES:
        return "handle"
    if leaf in STRINGS:
        return "string"
    return "object"


# ---------------------------------------------------------------------------------------------
# The rule

INTEGER_PREFIXES = ("n", "u", "dw", "b")
PREFIXES = {
    # kind: (the prefix a new name gets, the prefixes accepted as they stand)
    "bool": ("b", ("b",)),
    "int": ("n", INTEGER_PREFIXES),
    "hresult": ("hr", INTEGER_PREFIXES + ("hr",)),
    "float": ("f", ("f",)),
    "vector": ("v", ("v",)),
    "matrix": ("m", ("m",)),
    "handle": ("h", ("h",)),
    "pointer": ("p", ("p",)),
    "charpointer": ("p", ("p", "psz", "h")),
    "voidpointer": ("p", ("p", "h")),
    "pointer2": ("pp", ("pp",)),
    "function": ("pfn", ("pfn",)),
    "string": ("", ("", "str")),
    "object": ("", ("",)),
}
# Element prefixes inside an array prefix: vectors, matrices and records add nothing.
ELEMENT_PREFIXES = {
    "bool": ("b", ("b",)),
    "int": ("n", INTEGER_PREFIXES),
    "hresult": ("n", INTEGER_PREFIXES),
    "float": ("f", ("f",)),
    "vector": ("", ("",)),
    "matrix": ("", ("",)),
    "handle": ("h", ("h",)),
    "pointer": ("p", ("p",)),
    "charpointer": ("p", ("p", "psz", "h")),
    "voidpointer": ("p", ("p", "h")),
    "pointer2": ("pp", ("pp",)),
    "function": ("pfn", ("pfn",)),
    "string": ("", ("",)),
    "object": ("", ("",)),
}
# Every prefix in use, longest first: a lower-case head of a name that is one of these is taken
# as a prefix (m_vEntries, m_aIds); any other lower-case head is a word (m_startTime).
KNOWN_PREFIXES = sorted({"n", "u", "dw", "w", "by", "b", "hr", "e", "f", "d", "v", "m", "mat",
                         "h", "p", "pp", "psz", "sz", "str", "pfn", "s", "o", "rc", "pt", "awc",
                         "a", "an", "au", "adw", "ab", "af", "ap", "ah", "av", "am", "apfn", "app",
                         "asz", "aby"}, key=len, reverse=True)


def accepted(kind, elem_charlike=False):
    """(prefix for a new name, accepted prefixes) of a member kind."""
    if isinstance(kind, tuple):
        elem = kind[1]
        if isinstance(elem, tuple):
            elem = elem[1] if not isinstance(elem[1], tuple) else "object"
        if elem_charlike:
            return "sz", ("sz", "awc")
        new, ok = ELEMENT_PREFIXES.get(elem, ("", ("",)))
        return "a" + new, tuple("a" + p for p in ok)
    return PREFIXES[kind]


def split_name(name):
    """m_<lower head><Rest> as (head, Rest); a name with no capital after its head is all head."""
    rest = name[2:]
    m = re.match(r"^([a-z]*)(.*)$", rest, re.S)
    return m.group(1), m.group(2)


def check_name(name, kind, elem_charlike=False):
    """None when the name keeps the rule, else the name the rule gives it."""
    new_prefix, ok = accepted(kind, elem_charlike)
    head, rest = split_name(name)
    if rest[:1].isupper() or rest[:1].isdigit() or (rest == "" and head == ""):
        if head in ok and rest:
            return None
    # Derive: drop a known prefix (or keep a lower-case word, capitalised), add the right one.
    word = rest
    if head and not (rest[:1].isupper() or rest[:1].isdigit()):
        word = head[:1].upper() + head[1:] + rest      # m_data, m_cache
    elif head and head not in KNOWN_PREFIXES:
        word = head[:1].upper() + head[1:] + rest      # m_startTime
    if word.startswith("_"):
        word = word.lstrip("_")
        word = word[:1].upper() + word[1:]
    if not word:
        return None
    return "m_" + new_prefix + word


def member_kind(m, table):
    """The kind of a member, and whether it is a character array (a string buffer)."""
    kind = classify_type(m.type, table, m.template_params, m.ptr, m.dims, m.pfn)
    charlike = False
    if isinstance(kind, tuple) and m.ptr == 0:
        leaf = split_type(m.type)[0]
        while leaf in table.aliases and not table.aliases[leaf][3]:
            nxt = split_type(table.aliases[leaf][0])
            if nxt[2] or nxt[3]:
                break
            leaf = nxt[0]
        charlike = leaf in CHARACTERS
    return kind, charlike


def expected_name(m, table):
    if not m.name.startswith("m_"):
        return None
    kind, charlike = member_kind(m, table)
    return check_name(m.name, kind, charlike)


def source_files(root, folders):
    for top in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(SUFFIXES):
                    p = os.path.join(dirpath, f)
                    yield os.path.relpath(p, root), p


def read_tree(root):
    """(type table, {relative path: (text, stripped)}) of the whole tree."""
    table = TypeTable()
    files = {}
    for rel, path in source_files(root, TYPE_FOLDERS):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        stripped = strip_code(text)
        table.read(stripped)
        files[rel] = (text, stripped)
    return table, files


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    table, files = read_tree(root)
    faults = []
    count = 0
    for rel, (text, stripped) in files.items():
        if not rel.startswith(tuple(f + "/" for f in CHECKED_FOLDERS)):
            continue
        for m in file_members(text, rel, stripped):
            if not m.name.startswith("m_"):
                continue
            count += 1
            new = expected_name(m, table)
            if new:
                line = text.count("\n", 0, m.offset) + 1
                faults.append("%s:%d: member %s of %s (%s) breaks the naming rule: %s" % (
                    rel, line, m.name, m.cls or "an unnamed class", re.sub(r"\s+", " ", m.type), new))
    for f in faults:
        print(f)
    if faults:
        print("member check: %d of %d members break the naming rule (rules: scripts/check-members.py)"
              % (len(faults), count), file=sys.stderr)
        return 1
    print("member check: %d members keep the naming rule" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
