// The UI's readers of outside text and bytes: inline text markup with the line layout, the text
// formatter's format strings, the table cipher's sealed texts, the input method's candidate
// lists and the key bindings read from the user option block.
#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/Data/Formats/TableCipher.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UITextLayout.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Input/UIImeCandidatePages.h"
#include "Client/UI/Input/UserOptionKeySource.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace robust {

namespace {

// Stores a character as two bytes, low byte first, which the run callbacks reverse with p[2 * i] |
// (p[2 * i + 1] << 8). The character 0x65E5 becomes E5 65.
Bytes Utf16(const std::wstring& text)
{
    Bytes b;
    for (wchar_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(c) >> 8));
    }
    return b;
}

void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Text buffers the readers take (format strings, sealed outputs) come from here: each ends at a
// no-access page.
CGuardedPool& TextPool()
{
    static CGuardedPool pool(1u << 20);
    return pool;
}

// ---- inline markup and line layout --------------------------------------------------------------

class CFixedMeasure : public IUIGlyphMeasure {
public:
    // Widths run from 4 to 10 and depend on the character alone, so a case wraps the same way when
    // repeated; 'A' is 65, 65 % 7 is 2, and its width is 6. No glyph has zero width.
    int GetGlyphWidth(wchar_t ch) override { return 4 + static_cast<int>(static_cast<uint32_t>(ch) % 7); }
};

// The run callback walks the markup, restates the state at the end of the text, wraps the lines
// and copies a range. Only the consumed lengths, the segments and the line starts are checked; the
// other calls just have to return.
SFormat UiTextFormat()
{
    SFormat f;
    f.name = "uitext";
    const std::wstring esc(1, UI_TEXT_ESC);
    const std::wstring texts[] = {
        esc + L"h05Red" + esc + L"e plain " + esc + L"t2indented text that wraps over lines" + esc + L"e\nnext\tline",
        esc + L"c" + uitext::PixelField(24) + L"shifted (quoted) words, and more words." + esc + L"e" + esc + L"h99x",
        L"\x65e5\x672c\x8a9e\x3001\x300c\x30c6\x30b9\x30c8\x300d\x3002 ABC123 " + esc + L"h12" + esc + L"t3" +
            esc + L"h07deep" + esc + L"e" + esc + L"e" + esc + L"e",
    };
    for (const std::wstring& t : texts)
        f.seeds.push_back({Utf16(t), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // An odd last byte is dropped, so p[2 * i + 1] stays inside the input: five bytes give two
        // characters.
        std::wstring text(n / 2, L' ');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(p[2 * i] | (p[2 * i + 1] << 8));
        const uint32_t v = variant >> 8;
        const int blank = 1 + static_cast<int>(v % 8);
        S_UI_TEXT_MARKUP state;
        for (size_t pos = 0; pos < text.size();) {
            if (text[pos] != UI_TEXT_ESC) {
                ++pos;
                continue;
            }
            // At an escape the parser must take at least one character and no more than remain.
            // Zero would keep this loop at the same position for good, and too many would carry
            // pos past the end.
            const int used = uitext::ParseMarkup(text, pos, state, blank);
            if (used < 1 || static_cast<size_t>(used) > text.size() - pos) {
                result.ok = false;
                result.problem = "markup parse took " + std::to_string(used) + " characters of " +
                                 std::to_string(text.size() - pos);
                return;
            }
            pos += static_cast<size_t>(used);
        }
        // The state is written out as markup and parsed again, so the restating code is exercised
        // with states that mutated text produces. The second state is not compared with the first.
        const S_UI_TEXT_MARKUP atEnd = uitext::MarkupAt(text, text.size(), blank);
        const std::wstring restated = uitext::RestateMarkup(atEnd);
        (void)uitext::MarkupAt(restated, restated.size(), blank);

        S_UI_WRAP_PARAMS params;
        // The width lies between 16 and 415, and the settings share bits of v. For v = 0x1000,
        // blank is 1, the width is 16 + 512 % 400 = 128 and hanging is on.
        params.nWidth = 16 + static_cast<int>((v >> 3) % 400);
        params.bHanging = (v & 0x1000) != 0;
        params.nBlankWidth = blank;
        CFixedMeasure measure;
        std::vector<S_UI_TEXT_SEGMENT> segments;
        result.accepted = uitext::Wrap(text, params, S_UI_LINE_BREAK_SETS::Defaults(), measure, segments);
        // The signs are tested before the casts, since a negative value would turn into a huge
        // size_t. The sum is formed in size_t, where two non-negative int values cannot overflow.
        for (const S_UI_TEXT_SEGMENT& s : segments)
            if (s.nStart < 0 || s.nLength < 0 || static_cast<size_t>(s.nStart) + static_cast<size_t>(s.nLength) > text.size()) {
                result.ok = false;
                result.problem = "a segment outside the text";
                return;
            }
        // Line starts are indexes into the segments, not into the text, so with no segments any
        // start is an error.
        for (int32_t start : uitext::LineStarts(segments))
            if (start < 0 || static_cast<size_t>(start) >= segments.size()) {
                result.ok = false;
                result.problem = "a line start outside the segments";
                return;
            }
        // Gives an ordered range with from <= to <= size; the + 1 in the divisors lets both ends
        // reach the end of the text. For 10 characters and v = 0x6080, from is 3 % 11 = 3 and to
        // is 3 + 193 % 8 = 4.
        const size_t from = text.empty() ? 0 : (v >> 13) % (text.size() + 1);
        const size_t to = from + (text.size() - from == 0 ? 0 : (v >> 7) % (text.size() - from + 1));
        (void)uitext::CopyText(text, from, to).size();
    };
    return f;
}

// ---- format strings ------------------------------------------------------------------------------

SFormat TextFormatFormat()
{
    SFormat f;
    f.name = "textformat";
    // The seeds cover numbered arguments, plain conversions with odd widths and types, and
    // argument numbers at the edges: of the 16 values below, %16$d names the last, while %17$d and
    // %0$d fall just outside.
    const wchar_t* formats[] = {
        L"%2$s owes %1$d gold (%3$.1f%%) $1<section>$$",
        L"[%5d|%-4s|%05x|%c|%u|%o|%e|%g|%p|%n|%*d|%99999d|%.3s]",
        L"%16$d %17$d %0$d %d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d 100% $<x a%$b",
    };
    for (const wchar_t* text : formats)
        f.seeds.push_back({Utf16(text), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The format string ends with its terminator right before the no-access page.
        const size_t chars = n / 2;
        // When the pool has no block, the case ends here without setting a result.
        auto* format = static_cast<wchar_t*>(TextPool().Alloc(static_cast<uint32_t>((chars + 1) * sizeof(wchar_t))));
        if (!format)
            return;
        for (size_t i = 0; i < chars; ++i)
            format[i] = static_cast<wchar_t>(p[2 * i] | (p[2 * i + 1] << 8));
        format[chars] = 0;
        const uint32_t v = variant >> 8;
        // Ranges from 0 to 299 characters, so short outputs force truncation and 0 leaves no room
        // even for a terminator.
        const size_t capacity = v % 300;
        auto* out = static_cast<wchar_t*>(TextPool().Alloc(static_cast<uint32_t>(capacity * sizeof(wchar_t))));
        // Integers, texts, floating-point values and a null are mixed, so a conversion whose
        // number or type was mutated meets a value of another kind.
        const S_FORMAT_ARG args[] = {
            MakeFormatArg(5),       MakeFormatArg(L"Ann"),  MakeFormatArg(2.25),    MakeFormatArg(nullptr),
            MakeFormatArg(-1),      MakeFormatArg(1.0e300), MakeFormatArg(L""),     MakeFormatArg(0x7FFFFFFF),
            MakeFormatArg(L"\x8a9e"), MakeFormatArg(-0.0),  MakeFormatArg(65),      MakeFormatArg(L"long text"),
            MakeFormatArg(0),       MakeFormatArg(3.5f),    MakeFormatArg(L"%s%n"), MakeFormatArg(16),
        };
        // Between 0 and 16, so the count stays within args but can be lower than the numbers the
        // format string names.
        const size_t count = (v >> 9) % 17;
        // A capacity of 0 is still tried, whatever pointer the pool returned for it; a null block
        // for a larger capacity skips the call. The terminator is looked for only when there is
        // room for one.
        if (out || capacity == 0) {
            FormatTextArgs(out, capacity, format, args, count);
            if (capacity > 0 && std::find(out, out + capacity, L'\0') == out + capacity) {
                result.ok = false;
                result.problem = "the formatted text is not terminated inside its capacity";
            }
        }
        result.accepted = true;
        TextPool().Free(out);
        TextPool().Free(format);
    };
    return f;
}

// ---- the table cipher's sealed texts ------------------------------------------------------------

SFormat CipherFormat()
{
    SFormat f;
    f.name = "cipher";
    // The nonce counter is fixed first, so that every process makes the same seeds.
    TableCipherSetCounter(0x1234, 0x5678);
    const std::string texts[] = {"login=user;world=3;token=0123456789abcdef", "", "x", std::string(77, 'q')};
    for (const std::string& t : texts) {
        Bytes sealed(TableCipherSealedSize(static_cast<uint32_t>(t.size())));
        TableCipherSeal(sealed.data(), reinterpret_cast<const uint8_t*>(t.data()), static_cast<uint32_t>(t.size()));
        f.seeds.push_back({sealed, {{8, 4, false}, {12, 4, false}}});
    }
    // Half the cases seal the mutated bytes as a text of their own, so that the opening gets past
    // the checksum to the lengths and the copy; the nonce comes from the case alone.
    f.encode = [](Bytes& b, CRandom& r) {
        if (r.Below(2) == 0)
            return;
        // One draw supplies both halves of the counter, the second derived from the first. The
        // counter is set right before sealing, so whatever earlier cases left in it has no effect
        // on these bytes.
        const uint32_t lo = static_cast<uint32_t>(r.Next());
        TableCipherSetCounter(lo, lo ^ 0x9E3779B9u);
        // Sealed into a separate buffer and swapped in afterwards, because the text is still being
        // read from b while the result, which has its own size, is written.
        Bytes sealed(TableCipherSealedSize(static_cast<uint32_t>(b.size())));
        TableCipherSeal(sealed.data(), b.data(), static_cast<uint32_t>(b.size()));
        b.swap(sealed);
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The seeds (variant 0) open into the largest buffer.
        const uint32_t capacity = 96 - (variant >> 8) % 97;
        // The capacity runs from 96 down to 0. The longest seed text has 77 bytes, so at variant 0
        // all the seeds fit. A null block ends the case unless no bytes were asked for.
        auto* out = static_cast<uint8_t*>(TextPool().Alloc(capacity));
        if (!out && capacity != 0)
            return;
        // Goes in as the room available and is read afterwards as the opened length, which is why
        // the capacity is kept in a variable of its own.
        uint32_t size = capacity;
        result.accepted = TableCipherOpen(p, n, out, size);
        if (result.accepted && size > capacity) {
            result.ok = false;
            result.problem = "opened " + std::to_string(size) + " bytes into " + std::to_string(capacity);
        }
        TextPool().Free(out);
    };
    return f;
}

// ---- the input method's candidate list ----------------------------------------------------------

Bytes CandidateList(const std::vector<std::wstring>& texts, uint32_t selection, uint32_t pageStart, uint32_t pageSize)
{
    // Offsets count from the start of the list, so the texts begin after the fixed header and one
    // 32-bit offset per text. kCandidateHeaderBytes has to equal the 24 bytes of the six words
    // written below. For "one", "two" and "three" the texts start at 24 + 12 = 36, the offsets are
    // 36, 44 and 52, and the total size is 64.
    const uint32_t header = CUIIme::kCandidateHeaderBytes + 4 * static_cast<uint32_t>(texts.size());
    Bytes body;
    Bytes offsets;
    for (const std::wstring& t : texts) {
        // Taken before the text is appended, so it points at the text's first character. An empty
        // text still gets an offset of its own, to its two terminator bytes.
        PutU32(offsets, header + static_cast<uint32_t>(body.size()));
        const Bytes units = Utf16(t);
        body.insert(body.end(), units.begin(), units.end());
        body.push_back(0);
        body.push_back(0);
    }
    Bytes b;
    PutU32(b, header + static_cast<uint32_t>(body.size()));   // +0 size
    PutU32(b, 1);                                               // +4 style
    PutU32(b, static_cast<uint32_t>(texts.size()));             // +8 count
    PutU32(b, selection);                                       // +12
    PutU32(b, pageStart);                                       // +16
    PutU32(b, pageSize);                                        // +20
    b.insert(b.end(), offsets.begin(), offsets.end());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

SFormat ImeCandidateFormat()
{
    SFormat f;
    f.name = "imecandidates";
    // The words at 24 and 28 are the first two text offsets. The word at 4 is not listed as a
    // field.
    const std::vector<SField> header = {{0, 4, false}, {8, 4, false}, {12, 4, false}, {16, 4, false},
                                        {20, 4, false}, {24, 4, false}, {28, 4, false}};
    f.seeds.push_back({CandidateList({L"one", L"two", L"three"}, 1, 0, 9), header});
    // This list has seven texts, so selection 11 and page start 9 both point past its end even
    // before any mutation.
    f.seeds.push_back({CandidateList({L"\x65e5\x672c", L"a much longer candidate text", L"", L"x", L"y", L"z",
                                      L"\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e\x8a9e"},
                                     11, 9, 9),
                       header});
    // The list is read into the binding's own vector.
    f.copiesInput = true;
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const std::vector<uint8_t> buffer(p, p + n);
        S_UI_IME_CANDIDATES candidates;
        result.accepted = CUIIme::ParseCandidates(buffer, candidates);
        if (!result.accepted)
            return;
        // Several offsets may name the same text; each text lies inside the list.
        int32_t longest = 0;
        for (const std::wstring& text : candidates.aTexts) {
            if (text.size() * 2 > n) {
                result.ok = false;
                result.problem = "a candidate longer than the list";
            }
            // Starts from 0, so a list without texts still asks for the width of 0 characters.
            longest = std::max<int32_t>(longest, static_cast<int32_t>(text.size()));
            (void)CUIImeCandidatePages::FormatRow(text, L"..").size();
        }
        (void)CUIImeCandidatePages::WidthChars(longest);
    };
    return f;
}

// ---- key bindings from the option block -----------------------------------------------------------

SFormat KeyBindingFormat()
{
    SFormat f;
    f.name = "keybindings";
    // The defaults can be had only by resetting the global block, so its current content is kept
    // aside and put back once the bytes are copied. The copy is bytewise, so S_USER_OPTIONS must
    // remain a plain structure without pointers to owned data.
    const S_USER_OPTIONS saved = g_UserOptions;
    ResetUserOptions();
    Bytes defaults(sizeof(S_USER_OPTIONS));
    std::memcpy(defaults.data(), &g_UserOptions, sizeof(S_USER_OPTIONS));
    g_UserOptions = saved;
    // Bytes 17 and 18 are the two switches that the second seed sets to 1.
    std::vector<SField> fields = {{17, 1, false}, {18, 1, false}};
    constexpr uint32_t pad = offsetof(S_USER_OPTIONS, PadAssign);
    for (uint32_t i = 0; i < 12; ++i)
        fields.push_back({pad + CUserOptionKeySource::PAD_SINGLE_FIRST + i, 1, false});
    fields.push_back({pad + CUserOptionKeySource::PAD_ENTER_WORD, 4, false});
    fields.push_back({pad + CUserOptionKeySource::PAD_ESCAPE_WORD, 4, false});
    // A sample of the action words is enough as fields: steps of 7 give actions 1, 8 and so on up
    // to 176, and the next loop's steps of 11 go up to 177. Action 0 is skipped, as in the edit
    // loop of the run callback.
    for (uint32_t a = 1; a < 180; a += 7)
        fields.push_back({pad + CUserOptionKeySource::PAD_ACTION_WORDS + 4 * a, 4, false});
    for (uint32_t a = 1; a < 180; a += 11)
        fields.push_back({static_cast<uint32_t>(offsetof(S_USER_OPTIONS, KeyWords1)) + 4 * a, 4, false});
    f.seeds.push_back({defaults, fields});
    // Key set B with the numpad as typing keys, and a pad record with codes everywhere.
    Bytes second = defaults;
    second[17] = 1;
    second[18] = 1;
    // Fills 72 bytes with varied codes that wrap at 256: i = 19 gives 248 and i = 20 gives 261 -
    // 256 = 5.
    for (uint32_t i = 0; i < 72; ++i)
        second[pad + i] = static_cast<uint8_t>(i * 13 + 1);
    // The four bytes of a word differ, so codes read from the wrong position show different
    // values: action 1 gets 5, 36, 67 and 98.
    for (uint32_t a = 1; a < 180; ++a)
        for (uint32_t k = 0; k < 4; ++k)
            second[pad + CUserOptionKeySource::PAD_ACTION_WORDS + 4 * a + k] = static_cast<uint8_t>((a * 5 + k * 31) & 0xFF);
    f.seeds.push_back({second, fields});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // The block the bindings read is the program's one: the case's bytes over the defaults,
        // and the block as it was afterwards.
        const S_USER_OPTIONS saved = g_UserOptions;
        // The reset comes before the copy because a short input covers only the front of the block
        // and the rest must hold defaults, not leftovers. A longer input is cut at the size of the
        // structure.
        ResetUserOptions();
        std::memcpy(&g_UserOptions, p, std::min(n, sizeof(S_USER_OPTIONS)));
        CKeyBindings bindings(&g_UserOptionKeySource);
        // The defaults go in first and the options are applied over them, so a binding that the
        // block leaves alone still has a defined value.
        bindings.ResetAllToDefaults();
        bindings.ApplyOptions();
        // Being volatile, it forces the reads below to take place, so a pointer to too little
        // memory is really followed. The key loop reads the last of the ACTION_SLOTS flags for
        // that reason.
        volatile uint32_t sink = 0;
        for (int code = 0; code < 256; ++code)
            for (int mods : {0, 1, 2, 4, 7, 0xFF})
                if (const uint8_t* flags = bindings.GetActionsForKey(code, mods))
                    sink = sink + flags[keys::ACTION_SLOTS - 1];
        // Runs from one below the first index to one past the last, so both lookups also meet
        // actions that do not exist. A null result is accepted and skipped.
        for (int action = -1; action <= keys::ACTION_SLOTS; ++action) {
            int count = 0;
            if (const uint8_t* codes = bindings.GetActionKeyCodes(action, &count))
                for (int i = 0; i < count; ++i)
                    sink = sink + codes[i];
            if (const uint8_t* codes = bindings.GetActionInputCodes(action, &count))
                for (int i = 0; i < count; ++i)
                    sink = sink + codes[i];
        }
        // Steps of 3 shorten the search over the key codes, and code % 180 pairs a code with an
        // action from 0 to 179.
        for (int code = 0; code <= keys::MAX_KEY_CODE; code += 3) {
            int action = 0, which = 0, unique = 0;
            sink = sink + static_cast<uint32_t>(bindings.FindKeyOwner(bindings.GetCurrentSet(), code, &action, &which, &unique));
            sink = sink + bindings.IsInputCodeBound(code, code % 180);
        }
        // The stored key words as edits of both sets, committed back into the block.
        for (int set = 0; set < 2; ++set)
            for (int action = 1; action < keys::ACTION_SLOTS; ++action) {
                // A word packs two pairs of bytes, the lower pair for key 1 and the upper pair for
                // key 2. The word 0x04030201 sets 1 and 2 for the first and 3 and 4 for the
                // second.
                const uint32_t word = set == 0 ? g_UserOptions.KeyWords1[action] : g_UserOptions.KeyWords2[action];
                bindings.SetPendingKey(set, 1, action, word & 0xFF, (word >> 8) & 0xFF);
                bindings.SetPendingKey(set, 2, action, (word >> 16) & 0xFF, word >> 24);
            }
        // The second ApplyOptions reads back what the commit has just written, so stored edits go
        // through the same path as the input did.
        bindings.CommitEdits();
        bindings.ApplyOptions();
        // Uses the sum of all the reads, so a case counts as accepted unless the sum happens to be
        // exactly 0xFFFFFFFF.
        result.accepted = sink != 0xFFFFFFFFu;
        // The restore must follow the last use of the bindings, which read this global block, and
        // it keeps the case's values from reaching later cases.
        g_UserOptions = saved;
    };
    return f;
}

} // namespace

// The seeds are built during this call, with side effects: CipherFormat leaves the cipher's
// counter changed, while KeyBindingFormat overwrites g_UserOptions for a moment and restores it.
std::vector<SFormat> UiInputFormats()
{
    return {UiTextFormat(), TextFormatFormat(), CipherFormat(), ImeCandidateFormat(), KeyBindingFormat()};
}

} // namespace robust
