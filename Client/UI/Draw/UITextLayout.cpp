#include "Client/UI/Draw/UITextLayout.h"

#include "Client/Data/TextTables.h"

#include <algorithm>

namespace {

constexpr int kMaxWordSets = 64;
// Keeps pixel sums far from overflow whatever the text asks for.
constexpr int32_t kMaxOffset = 1 << 20;

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

int32_t ClampOffset(int64_t v)
{
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, 0), kMaxOffset));
}

// A text of table 1, or empty when the table does not have it.
std::wstring TableText(int index)
{
    if (!IsTextTableLoaded(1))
        return std::wstring();
    const wchar_t* p = GetText1(index);
    if (p == nullptr)
        return std::wstring();
    std::wstring s(p);
    if (s == L"?") // the tables' answer for a missing text
        return std::wstring();
    return s;
}

} // namespace

bool S_UI_LINE_BREAK_SETS::IsWord(wchar_t ch) const
{
    if (ch == 0)
        return false;
    for (const std::wstring& set : words)
        if (set.find(ch) != std::wstring::npos)
            return true;
    return false;
}

S_UI_LINE_BREAK_SETS S_UI_LINE_BREAK_SETS::Defaults()
{
    S_UI_LINE_BREAK_SETS sets;
    sets.noBreakBefore = L"([{\u300C\u300E\uFF08\uFF3B\uFF5B\u3008\u300A\u3010\u3014\u201C\u2018";
    sets.hanging = L"\u3001\u3002\uFF0C\uFF0E,.\u300D\u300F\uFF09\uFF3D\uFF5D\u3009\u300B\u3011\u3015\u201D\u2019"
                   L"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
                   L"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30FC\u3005"
                   L"!?\uFF01\uFF1F:;\uFF1A\uFF1B)]}";
    sets.words.push_back(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return sets;
}

S_UI_LINE_BREAK_SETS S_UI_LINE_BREAK_SETS::FromTextTable()
{
    const std::wstring first = TableText(134);
    if (first.empty())
        return Defaults();
    S_UI_LINE_BREAK_SETS sets;
    sets.noBreakBefore = first;
    sets.hanging = TableText(135);
    int count = IsTextTableLoaded(1) ? int(GetTextParam1(136)) : 0;
    count = std::min(count, kMaxWordSets);
    for (int i = 0; i < count; ++i) {
        std::wstring set = TableText(136 + i);
        if (!set.empty())
            sets.words.push_back(std::move(set));
    }
    return sets;
}

namespace uitext {

int ParseMarkup(const std::wstring& text, size_t pos, S_UI_TEXT_MARKUP& st, int blankWidth)
{
    const size_t n = text.size();
    if (pos >= n || text[pos] != UI_TEXT_ESC)
        return 1;
    if (pos + 1 >= n)
        return 1; // a lone ESC at the end
    const wchar_t kind = text[pos + 1];
    auto push = [&st](wchar_t k, int32_t param) {
        // A markup past the depth limit is ignored altogether, so that the open stack always
        // describes the state exactly.
        if (st.nDepth >= S_UI_TEXT_MARKUP::kMaxDepth)
            return false;
        S_UI_TEXT_MARKUP::S_OPEN& open = st.aOpen[st.nDepth++];
        open.kind = k;
        open.param = param;
        open.bPrevColour = st.bColour;
        open.nPrevColour = st.nColour;
        open.bPrevIndent = st.bIndent;
        open.nPrevIndentX = st.nIndentX;
        open.bPrevExtra = st.bExtra;
        open.nPrevExtraX = st.nExtraX;
        return true;
    };
    switch (kind) {
    case L'h': {
        int index = 0;
        int taken = 2;
        if (pos + 3 < n && IsDigit(text[pos + 2]) && IsDigit(text[pos + 3])) {
            index = (text[pos + 2] - L'0') * 10 + (text[pos + 3] - L'0');
            taken = 4;
        }
        if (push(L'h', index)) {
            st.bColour = true;
            st.nColour = index;
        }
        return taken;
    }
    case L't': {
        int digit = 0;
        int taken = 2;
        if (pos + 2 < n) {
            if (IsDigit(text[pos + 2]))
                digit = text[pos + 2] - L'0';
            taken = 3; // the character is consumed whether it is a digit or not
        }
        if (push(L't', digit)) {
            st.bIndent = true;
            st.nIndentX = ClampOffset(int64_t(st.nIndentX) + int64_t(digit) * std::max(blankWidth, 0));
        }
        return taken;
    }
    case L'c': {
        size_t i = pos + 2;
        int field = 0;
        int32_t value = 0;
        while (field < 5 && i < n && IsDigit(text[i])) {
            value = value * 10 + (text[i] - L'0');
            ++i;
            ++field;
        }
        // The number is padded to a five-character field with ESC characters; the padding is
        // part of the markup (the text after it is never taken as markup or dropped).
        while (field < 5 && i < n && text[i] == UI_TEXT_ESC) {
            ++i;
            ++field;
        }
        if (push(L'c', value)) {
            st.bExtra = true;
            st.nExtraX = ClampOffset(int64_t(st.nExtraX) + value);
        }
        return static_cast<int>(i - pos);
    }
    case L'e':
        if (st.nDepth > 0) {
            const S_UI_TEXT_MARKUP::S_OPEN& open = st.aOpen[--st.nDepth];
            // Closing restores what the markup changed: colour after ESC h, indent and extra
            // offset after ESC t or ESC c.
            if (open.kind == L'h') {
                st.bColour = open.bPrevColour;
                st.nColour = open.nPrevColour;
            } else {
                st.bIndent = open.bPrevIndent;
                st.nIndentX = open.nPrevIndentX;
                st.bExtra = open.bPrevExtra;
                st.nExtraX = open.nPrevExtraX;
            }
        }
        return 2;
    default:
        return 1; // only the ESC is skipped
    }
}

S_UI_TEXT_MARKUP MarkupAt(const std::wstring& text, size_t end, int blankWidth)
{
    S_UI_TEXT_MARKUP st;
    end = std::min(end, text.size());
    size_t pos = 0;
    while (pos < end) {
        if (text[pos] == UI_TEXT_ESC)
            pos += static_cast<size_t>(ParseMarkup(text, pos, st, blankWidth));
        else
            ++pos;
    }
    return st;
}

std::wstring PixelField(int pixels)
{
    if (pixels < 0)
        pixels = 0;
    if (pixels > 99999)
        pixels = 99999;
    std::wstring field = std::to_wstring(pixels);
    while (field.size() < 5)
        field.push_back(UI_TEXT_ESC);
    return field;
}

std::wstring RestateMarkup(const S_UI_TEXT_MARKUP& st)
{
    std::wstring out;
    for (int i = 0; i < st.nDepth; ++i) {
        const S_UI_TEXT_MARKUP::S_OPEN& open = st.aOpen[i];
        out.push_back(UI_TEXT_ESC);
        out.push_back(open.kind);
        if (open.kind == L'h') {
            const int v = std::min(std::max(open.param, 0), 99);
            out.push_back(wchar_t(L'0' + v / 10));
            out.push_back(wchar_t(L'0' + v % 10));
        } else if (open.kind == L't') {
            out.push_back(wchar_t(L'0' + std::min(std::max(open.param, 0), 9)));
        } else {
            out += PixelField(open.param);
        }
    }
    return out;
}

namespace {

// Which characters of text[from, to) belong to markup (the ESC and what it takes).
std::vector<bool> MarkupMask(const std::wstring& text, size_t from, size_t to, int blankWidth)
{
    std::vector<bool> mask(to > from ? to - from : 0, false);
    size_t i = from;
    while (i < to) {
        if (text[i] != UI_TEXT_ESC) {
            ++i;
            continue;
        }
        S_UI_TEXT_MARKUP scratch;
        const size_t len = static_cast<size_t>(ParseMarkup(text, i, scratch, blankWidth));
        for (size_t j = i; j < i + len && j < to; ++j)
            mask[j - from] = true;
        i += len;
    }
    return mask;
}

// Ends the visual line that began at linePos at the break: segments starting at or after it are
// removed and the one the break falls in is cut there (its width measured again).
void CutLineAt(const std::wstring& text, std::vector<S_UI_TEXT_SEGMENT>& out, size_t linePos, size_t brk,
               IUIGlyphMeasure& measure)
{
    while (!out.empty() && size_t(out.back().nStart) >= brk && size_t(out.back().nStart) >= linePos)
        out.pop_back();
    if (out.empty())
        return;
    S_UI_TEXT_SEGMENT& last = out.back();
    const size_t start = size_t(last.nStart);
    if (start < linePos || start + size_t(last.nLength) <= brk)
        return;
    last.nLength = static_cast<int32_t>(brk - start);
    int width = 0;
    for (size_t i = start; i < brk; ++i)
        if (text[i] != L'\t')
            width += measure.GetGlyphWidth(text[i]);
    last.nWidth = width;
}

} // namespace

bool Wrap(const std::wstring& text, const S_UI_WRAP_PARAMS& p, const S_UI_LINE_BREAK_SETS& sets,
          IUIGlyphMeasure& measure, std::vector<S_UI_TEXT_SEGMENT>& out)
{
    out.clear();
    if (p.nWidth <= 0)
        return true;
    const size_t n = text.size();
    const int blank = std::max(p.nBlankWidth, 0);
    const int allowance = p.bHanging ? std::max(p.nHangingAllowance, 0) : 0;
    S_UI_TEXT_MARKUP st;
    size_t pos = 0;
    bool lineStart = true;
    size_t linePos = 0; // where the current visual line begins, its leading markup included
    int lineUsed = 0;
    bool hangUsed = false;

    auto widthOf = [&](size_t from, size_t to) {
        int w = 0;
        for (size_t i = from; i < to; ++i)
            if (text[i] != L'\t')
                w += measure.GetGlyphWidth(text[i]);
        return w;
    };

    while (pos < n && text[pos] != 0) {
        if (lineStart) {
            linePos = pos;
            lineUsed = 0;
            hangUsed = false;
        }
        while (pos < n && text[pos] == UI_TEXT_ESC)
            pos += static_cast<size_t>(ParseMarkup(text, pos, st, blank));
        S_UI_TEXT_SEGMENT seg;
        seg.nStart = static_cast<int32_t>(pos);
        seg.nOffsetX = st.nIndentX;
        seg.nExtraX = st.nExtraX;
        seg.nColour = st.bColour ? st.nColour : 0;
        seg.uFlags = static_cast<uint8_t>(st.Flags() | (lineStart ? UI_SEGMENT_LINE_START : 0));
        int room = p.nWidth - seg.nOffsetX - seg.nExtraX - allowance - lineUsed;
        int width = 0;
        bool endLine = false;
        size_t end = pos;
        for (;;) {
            if (pos >= n || text[pos] == 0) {
                end = pos;
                break;
            }
            const wchar_t ch = text[pos];
            if (ch == L'\t') {
                if (pos == size_t(seg.nStart)) {
                    seg.nOffsetX = ClampOffset(int64_t(seg.nOffsetX) + 4 * blank);
                    room -= 4 * blank;
                }
                ++pos;
                continue;
            }
            if (ch == L'\n' || ch == L'\r') {
                end = pos;
                ++pos;
                if (ch == L'\r' && pos < n && text[pos] == L'\n')
                    ++pos;
                endLine = true;
                break;
            }
            if (ch == UI_TEXT_ESC) {
                end = pos; // the markup starts the next segment of this line
                break;
            }
            const int w = measure.GetGlyphWidth(ch);
            if (width + w <= room) {
                width += w;
                ++pos;
                continue;
            }
            if (p.bHanging && !hangUsed) {
                if (sets.IsHanging(ch)) {
                    // Hangs into the allowance.
                    hangUsed = true;
                    width += w;
                    ++pos;
                    continue;
                }
                if (pos + 1 < n && sets.IsHanging(text[pos + 1]) &&
                    width + w + measure.GetGlyphWidth(text[pos + 1]) <= room + allowance) {
                    // Keeps the character with the punctuation that follows it.
                    hangUsed = true;
                    room += allowance;
                    width += w;
                    ++pos;
                    continue;
                }
            }
            // The line breaks before ch, or earlier.
            endLine = true;
            size_t cut = pos;
            if (p.bHanging && !sets.IsNoBreakBefore(ch) && sets.IsWord(ch)) {
                // The run of word characters moves to the next line whole; markup inside the run
                // (it ends the segments before it) belongs to the run, so the break can move back
                // past it into the earlier segments of this line.
                const std::vector<bool> markup = MarkupMask(text, linePos, pos, blank);
                size_t k = pos;
                while (k > linePos && (sets.IsWord(text[k - 1]) || markup[k - 1 - linePos]))
                    --k;
                bool textBefore = false, runText = false;
                for (size_t i = linePos; i < pos; ++i) {
                    if (markup[i - linePos])
                        continue;
                    if (i < k)
                        textBefore = true;
                    else
                        runText = true;
                }
                if (!textBefore && runText)
                    return false; // the run fills the line: the caller splits it
                if (textBefore && k < size_t(seg.nStart)) {
                    // The break lies in an earlier segment of this line: that segment ends at
                    // the break, the ones after it go, and the next line starts at the break
                    // with the markup open there.
                    CutLineAt(text, out, linePos, k, measure);
                    st = MarkupAt(text, k, blank);
                    pos = k;
                    end = size_t(seg.nStart); // this segment is dropped
                    width = 0;
                    break;
                }
                cut = std::max(k, size_t(seg.nStart));
            }
            if (cut == size_t(seg.nStart) && lineUsed == 0) {
                // Not even one character fits: it takes the line alone, so the wrap moves on.
                cut = pos + 1;
            }
            end = cut;
            pos = cut;
            width = widthOf(size_t(seg.nStart), end);
            if (pos < n && (text[pos] == L'\n' || text[pos] == L'\r')) {
                const wchar_t lf = text[pos];
                ++pos;
                if (lf == L'\r' && pos < n && text[pos] == L'\n')
                    ++pos;
            }
            break;
        }
        seg.nLength = static_cast<int32_t>(end - size_t(seg.nStart));
        seg.nWidth = width;
        // Empty segments are dropped, except one that opens a line: dropping that would lose every
        // blank line of the text.
        if (seg.nLength > 0 || (seg.uFlags & UI_SEGMENT_LINE_START))
            out.push_back(seg);
        if (endLine) {
            lineStart = true;
        } else {
            lineStart = false;
            lineUsed += width;
        }
    }
    return true;
}

std::vector<int32_t> LineStarts(const std::vector<S_UI_TEXT_SEGMENT>& segments)
{
    std::vector<int32_t> starts;
    for (size_t i = 0; i < segments.size(); ++i)
        if ((segments[i].uFlags & UI_SEGMENT_LINE_START) || i == 0)
            starts.push_back(static_cast<int32_t>(i));
    return starts;
}

std::wstring CopyText(const std::wstring& text, size_t from, size_t to)
{
    std::wstring out;
    to = std::min(to, text.size());
    S_UI_TEXT_MARKUP scratch;
    size_t i = from;
    while (i < to) {
        const wchar_t ch = text[i];
        if (ch == 0)
            break;
        if (ch == UI_TEXT_ESC) {
            // Markup is skipped exactly as the view reads it.
            scratch = S_UI_TEXT_MARKUP();
            i += static_cast<size_t>(ParseMarkup(text, i, scratch, 0));
            continue;
        }
        if (ch == L'\r') {
            out += L"\r\n";
            ++i;
            if (i < to && text[i] == L'\n')
                ++i;
            continue;
        }
        if (ch == L'\n') {
            out += L"\r\n";
            ++i;
            continue;
        }
        out.push_back(ch);
        ++i;
    }
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, L"\r\n") == 0)
        out.erase(out.size() - 2);
    return out;
}

} // namespace uitext
