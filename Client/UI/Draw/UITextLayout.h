#pragma once
// The line layout of the text view on its own (no device, no element): inline markup, wrapping a
// wide text into segments at a width with line breaks, tabs, the line-breaking sets of the text
// tables, hanging punctuation and word-break back-off, and the text transformations the view
// needs (restating open markup, copying without markup).
#include <cstdint>
#include <string>
#include <vector>

constexpr wchar_t UI_TEXT_ESC = 27;

// Segment flags.
enum EUITextSegmentFlag : uint8_t {
    UI_SEGMENT_LINE_START = 0x80,
    UI_SEGMENT_INDENT = 0x40,
    UI_SEGMENT_COLOUR = 0x20,
};

struct S_UI_TEXT_SEGMENT {
    int32_t nStart = 0;   // character index into the text
    int32_t nLength = 0;  // characters
    int32_t nWidth = 0;   // pixels
    int32_t nOffsetX = 0; // indent (pixels)
    int32_t nExtraX = 0;  // extra offset (pixels)
    int32_t nColour = 0;  // palette index (0..99)
    uint8_t uFlags = 0;
};

// The markup open at a point of the text: colour, indent and extra offset, and the stack of open
// markups that ESC e closes one by one.
struct S_UI_TEXT_MARKUP {
    static constexpr int kMaxDepth = 16;
    struct S_OPEN {
        wchar_t kind;   // 'h', 't' or 'c'
        int32_t param;  // colour index, blank count or pixels
        // What the markup changed, restored when ESC e closes it.
        bool bPrevColour;
        int32_t nPrevColour;
        bool bPrevIndent;
        int32_t nPrevIndentX;
        bool bPrevExtra;
        int32_t nPrevExtraX;
    };
    bool bColour = false;
    int32_t nColour = 0;
    bool bIndent = false;
    int32_t nIndentX = 0;
    bool bExtra = false;
    int32_t nExtraX = 0;
    S_OPEN aOpen[kMaxDepth] = {};
    int32_t nDepth = 0;

    uint8_t Flags() const
    {
        return static_cast<uint8_t>((bColour ? UI_SEGMENT_COLOUR : 0) | ((bIndent || bExtra) ? UI_SEGMENT_INDENT : 0));
    }
};

// Glyph widths at the view's font size and style.
class IUIGlyphMeasure {
public:
    virtual ~IUIGlyphMeasure() = default;
    virtual int GetGlyphWidth(wchar_t ch) = 0;
};

// The line-breaking sets: characters that move to the next line whole (text 134), hanging
// punctuation (text 135) and the word sets (texts 136 on) whose runs are not split.
struct S_UI_LINE_BREAK_SETS {
    std::wstring noBreakBefore;
    std::wstring hanging;
    std::vector<std::wstring> words;

    bool IsNoBreakBefore(wchar_t ch) const { return ch != 0 && noBreakBefore.find(ch) != std::wstring::npos; }
    bool IsHanging(wchar_t ch) const { return ch != 0 && hanging.find(ch) != std::wstring::npos; }
    bool IsWord(wchar_t ch) const;

    // Sets from text table 1; the built-in sets when the table has no text 134.
    static S_UI_LINE_BREAK_SETS FromTextTable();
    // Opening brackets move whole, closing punctuation and small kana hang, Latin letters and
    // digits form words.
    static S_UI_LINE_BREAK_SETS Defaults();
};

struct S_UI_WRAP_PARAMS {
    int nWidth = 0;               // available width (client width)
    bool bHanging = true;         // hanging punctuation and word back-off
    int nHangingAllowance = 14;   // pixels
    int nBlankWidth = 0;          // width of a blank (tabs and ESC t)
};

namespace uitext {

// Parses the markup that starts with the ESC at text[pos] into the state; returns how many
// characters it takes (at least 1). Indices and counts are bounded: a colour index has two
// digits, a pixel count at most five, the open stack kMaxDepth entries.
int ParseMarkup(const std::wstring& text, size_t pos, S_UI_TEXT_MARKUP& state, int blankWidth);

// The markup open after text[0..end).
S_UI_TEXT_MARKUP MarkupAt(const std::wstring& text, size_t end, int blankWidth);

// Markup that reopens the given state from scratch (ESC h NN, ESC t d, ESC c with the pixels
// padded to five characters), in the order it was opened.
std::wstring RestateMarkup(const S_UI_TEXT_MARKUP& state);

// The pixels padded to five characters with ESC characters (the field of ESC c).
std::wstring PixelField(int pixels);

// Wraps the text into segments. Returns false when a run of word characters could not be moved
// to the next line because it fills a whole line: the caller switches hanging off and wraps again.
bool Wrap(const std::wstring& text, const S_UI_WRAP_PARAMS& params, const S_UI_LINE_BREAK_SETS& sets,
          IUIGlyphMeasure& measure, std::vector<S_UI_TEXT_SEGMENT>& out);

// Indices of the segments that start a visual line.
std::vector<int32_t> LineStarts(const std::vector<S_UI_TEXT_SEGMENT>& segments);

// The text between two character indices as the clipboard takes it: line feeds become CR LF,
// markup is left out (ESC h with two digits, ESC c with its five-character field, other ESC
// pairs) and a final line break is removed.
std::wstring CopyText(const std::wstring& text, size_t from, size_t to);

} // namespace uitext
