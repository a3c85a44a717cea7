/*
 * Expands printf-like formats with typed arguments into a bounded wide string. A state machine
 * walks the format once, collects the plain text and records each field with the position where
 * its output belongs; the fields are printed and inserted afterwards. Sequential fields such as %d
 * and numbered ones such as %2$d can be mixed, and the marks of a section written $3<...> vanish
 * while the text inside stays. Conversions are checked against the argument's type, and a misfit
 * prints "?".
 */
#include "Client/UI/Draw/TextFormatter.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

wchar_t g_awcUIText[UI_TEXT_CAPACITY];

namespace {

constexpr int kMaxFields = 16;
constexpr size_t kMaxPrinted = 256;
const wchar_t kUnfitMark[] = L"?";

int g_nFormatDepth = 0; // two nesting levels, as the work areas allow

struct S_FIELD {
    int nArg;          // 0-based; -1 prints nothing
    bool bGlobal;
    wchar_t cConv;
    std::wstring spec; // '%' flags width precision conversion
    size_t nPos;       // insertion point in the output
};

// n counts as a conversion so that %n ends its field and takes up an argument number, though
// PrintField prints nothing for it.
bool IsConversion(wchar_t c)
{
    switch (c) {
    case L'c': case L'd': case L'e': case L'f': case L'g': case L'i':
    case L'n': case L'o': case L'p': case L's': case L'u': case L'x':
        return true;
    default:
        return false;
    }
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The parts of a format field that printing honours; everything else is dropped.
struct S_SPEC {
    std::string flags;
    int nWidth = -1;
    int nPrecision = -1;
};

S_SPEC ParseSpec(const std::wstring& spec)
{
    S_SPEC s;
    size_t i = 1; // after '%'
    const size_t end = spec.size() - 1; // the conversion
    while (i < end && (spec[i] == L'-' || spec[i] == L'+' || spec[i] == L' ' || spec[i] == L'#' || spec[i] == L'0')) {
        if (s.flags.find(static_cast<char>(spec[i])) == std::string::npos)
            s.flags += static_cast<char>(spec[i]);
        ++i;
    }
    auto number = [&](int& out) {
        int v = 0;
        bool any = false;
        while (i < end && IsDigit(spec[i])) {
            // Digits stop counting once v reaches 1000, so a long run cannot overflow; "1234" is
            // then cut to 256.
            if (v < 1000)
                v = v * 10 + (spec[i] - L'0');
            any = true;
            ++i;
        }
        if (any)
            out = v > static_cast<int>(kMaxPrinted) ? static_cast<int>(kMaxPrinted) : v;
    };
    number(s.nWidth);
    if (i < end && spec[i] == L'.') {
        ++i;
        // A point without digits means precision 0, as in printf.
        s.nPrecision = 0;
        number(s.nPrecision);
    }
    return s;
}

// Pads with spaces alone, so the 0 flag has no effect on the conversions s, c and p.
std::wstring Pad(std::wstring text, const S_SPEC& s)
{
    if (s.nWidth > 0 && text.size() < static_cast<size_t>(s.nWidth)) {
        const std::wstring fill(static_cast<size_t>(s.nWidth) - text.size(), L' ');
        text = s.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

std::wstring PrintNumber(const S_SPEC& s, char conv, int32_t word, double value, bool isDouble)
{
    std::string fmt = "%" + s.flags;
    if (s.nWidth >= 0)
        fmt += std::to_string(s.nWidth);
    if (s.nPrecision >= 0)
        fmt += "." + std::to_string(s.nPrecision);
    fmt += conv;
    // Room for the longest double: 309 digits, a point, 256 decimals, a sign and the ending zero
    // make 568 of the 576 bytes.
    char buffer[kMaxPrinted * 2 + 64];
    int n;
    if (isDouble)
        n = std::snprintf(buffer, sizeof(buffer), fmt.c_str(), value);
    else if (conv == 'd' || conv == 'i')
        n = std::snprintf(buffer, sizeof(buffer), fmt.c_str(), static_cast<int>(word));
    else
        n = std::snprintf(buffer, sizeof(buffer), fmt.c_str(), static_cast<unsigned>(static_cast<uint32_t>(word)));
    if (n < 0)
        return std::wstring();
    std::wstring out;
    for (const char* p = buffer; *p; ++p)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

// The text of one field, or the mark "?" when the argument does not fit the conversion.
std::wstring PrintField(const S_FIELD& f, const S_FORMAT_ARG* arg)
{
    static const S_FORMAT_ARG kZero = {FORMAT_ARG_WORD, 0, 0.0, nullptr};
    const S_SPEC s = ParseSpec(f.spec);
    const wchar_t c = f.cConv;
    if (c == L'n')
        return std::wstring(); // never writes through an argument
    if (f.bGlobal)
        arg = &kZero; // the shared table is all zero
    if (!arg)
        return kUnfitMark;
    switch (c) {
    case L's': {
        // A zero word stands for a null pointer and prints "(NULL)". Other words are refused, so a
        // number is never used as an address.
        const wchar_t* text = nullptr;
        if (arg->nType == FORMAT_ARG_TEXT)
            text = arg->pszText;
        else if (!(f.bGlobal || (arg->nType == FORMAT_ARG_WORD && arg->nWord == 0)))
            return kUnfitMark;
        if (!text)
            text = L"(NULL)";
        // The scan stops after 257 characters. A text longer than 256 turns into "?" before the
        // precision applies, so %.10s on 300 characters prints "?".
        std::wstring t(text, wcsnlen(text, kMaxPrinted + 1));
        if (t.size() > kMaxPrinted)
            t = L"?";
        if (s.nPrecision >= 0 && t.size() > static_cast<size_t>(s.nPrecision))
            t.resize(static_cast<size_t>(s.nPrecision));
        return Pad(t, s);
    }
    case L'c':
        if (arg->nType != FORMAT_ARG_WORD)
            return kUnfitMark;
        return Pad(std::wstring(1, static_cast<wchar_t>(arg->nWord & 0xFFFF)), s);
    case L'p': {
        if (arg->nType != FORMAT_ARG_WORD)
            return kUnfitMark;
        wchar_t hex[16];
        std::swprintf(hex, 16, L"%08X", static_cast<unsigned>(static_cast<uint32_t>(arg->nWord)));
        return Pad(hex, s);
    }
    case L'e': case L'f': case L'g':
        if (arg->nType == FORMAT_ARG_DOUBLE)
            return PrintNumber(s, static_cast<char>(c), 0, arg->dValue, true);
        if (f.bGlobal)
            return PrintNumber(s, static_cast<char>(c), 0, 0.0, true);
        return kUnfitMark;
    default: // d i o u x
        if (arg->nType != FORMAT_ARG_WORD)
            return kUnfitMark;
        return PrintNumber(s, static_cast<char>(c), arg->nWord, 0.0, false);
    }
}

} // namespace

// out is cleared before format and args are read, so neither the format nor a text argument may
// start at out. A call made while two are already running leaves out empty.
void FormatTextArgs(wchar_t* out, size_t capacity, const wchar_t* format, const S_FORMAT_ARG* args, size_t count)
{
    if (!out || capacity == 0)
        return;
    out[0] = 0;
    if (!format || g_nFormatDepth >= 2)
        return;
    ++g_nFormatDepth;

    enum { NORMAL, PERCENT, POSITIONAL, DOLLAR } state = NORMAL;
    std::wstring text;
    std::vector<S_FIELD> fields;
    int seen = 0;         // fields recorded, including those past the limit
    int openSections = 0;
    size_t start = 0;     // where the current sequence began in the format
    int number = 0;
    bool global = false;
    size_t specStart = 0;

    // Fields beyond 16 are counted but not kept, so they print nothing. Numbered fields advance
    // seen as well: in "%2$s %d" the %d takes the second argument.
    auto record = [&](int argIndex, bool isGlobal, wchar_t conv, std::wstring spec) {
        if (seen < kMaxFields)
            fields.push_back({argIndex, isGlobal, conv, std::move(spec), text.size()});
        ++seen;
    };

    size_t i = 0;
    for (; format[i]; ++i) {
        const wchar_t c = format[i];
        switch (state) {
        case NORMAL:
            if (c == L'%') {
                state = PERCENT;
                start = i;
                number = 0;
                global = false;
            } else if (c == L'$') {
                state = DOLLAR;
                start = i;
                number = 0;
            } else if (c == L'>' && openSections > 0) {
                --openSections;
            } else {
                text += c;
            }
            break;
        // Characters that match no branch stay part of the field, so a literal percent sign has to
        // be doubled: in "100% done" the "% d" is a field with a space flag, and "one" follows it.
        case PERCENT:
            if (c == L'%') {
                text += L'%';
                state = NORMAL;
            } else if (IsConversion(c)) {
                // A leading minus of a sequential field is the left-justify flag.
                record(seen, false, c, std::wstring(format + start, i - start + 1));
                state = NORMAL;
            } else if (IsDigit(c)) {
                // The limit keeps number below 1000000, so a long run of digits cannot overflow.
                if (number < 100000)
                    number = number * 10 + (c - L'0');
            } else if (c == L'-' && number == 0) {
                // Matters for numbered fields: %-2$d prints a zero word instead of argument 2.
                global = true;
            } else if (c == L'$') {
                if (number == 0) {
                    text.append(format + start, i - start + 1);
                    state = NORMAL;
                } else {
                    state = POSITIONAL;
                    specStart = i + 1;
                }
            }
            break;
        case POSITIONAL:
            if (IsConversion(c)) {
                std::wstring spec = L"%" + std::wstring(format + specStart, i - specStart + 1);
                // Numbers outside 1..16 name no argument: the field prints nothing.
                record(number >= 1 && number <= kMaxFields ? number - 1 : -1, global, c, std::move(spec));
                state = NORMAL;
            }
            break;
        case DOLLAR:
            if (c == L'$') {
                text += L'$';
                state = NORMAL;
            } else if (IsDigit(c)) {
                if (number < 100000)
                    number = number * 10 + (c - L'0');
            } else if (c == L'<') {
                // Without a number the mark is plain text and opens no section; "$3<abc>" yields
                // "abc".
                if (number == 0)
                    text.append(format + start, i - start + 1);
                else
                    ++openSections;
                state = NORMAL;
            }
            break;
        }
    }
    // A sequence cut off by the end of the format is printed as written, so "50%" stays "50%".
    if (state != NORMAL)
        text.append(format + start, i - start);

    // Fields from the last to the first, so earlier insertion points stay valid.
    for (size_t k = fields.size(); k-- > 0;) {
        const S_FIELD& f = fields[k];
        std::wstring printed;
        if (f.nArg >= 0) {
            const S_FORMAT_ARG* arg = (f.nArg >= 0 && static_cast<size_t>(f.nArg) < count && args) ? &args[f.nArg] : nullptr;
            printed = PrintField(f, arg);
        }
        if (printed.size() > kMaxPrinted)
            printed.resize(kMaxPrinted);
        // For "HP %d/%d" with 5 and 9 the text is "HP /" with positions 3 and 4: 9 goes in at 4,
        // then 5 at 3, giving "HP 5/9".
        text.insert(f.nPos, printed);
    }

    // Longer results are cut to capacity - 1 characters, which leaves room for the ending zero.
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    text.copy(out, n);
    out[n] = 0;
    --g_nFormatDepth;
}

// Looks at the first character alone: a text that opens with a control character from 1 to 31,
// such as a line break, counts as blank even when letters follow.
bool IsBlankText(const wchar_t* text)
{
    return !text || text[0] == 0 || (text[0] >= 1 && text[0] <= 31);
}
