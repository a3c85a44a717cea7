// The text view: wrapping at a width with fixed glyph widths, markup, the line-breaking rules,
// the cap on kept lines, following the end, automatic height and copying a selection.
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Draw/UITextLayout.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIWindow.h"
#include "UIDrawTestSupport.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Every glyph 10 pixels, a blank 5.
class CFixedMeasure : public IUIGlyphMeasure {
public:
    int GetGlyphWidth(wchar_t ch) override { return ch == L' ' ? 5 : 10; }
};

const wchar_t ESC = UI_TEXT_ESC;

std::wstring E(const wchar_t* s)
{
    // '~' stands for ESC in the tables below.
    std::wstring out(s);
    for (wchar_t& c : out)
        if (c == L'~')
            c = ESC;
    return out;
}

class UITextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        sets = S_UI_LINE_BREAK_SETS::Defaults();
        view = new CUITextView();
        view->SetMeasure(&measure);
        view->SetLineBreakSets(&sets);
        view->SetClientWidth(100);
        view->SetClientHeightLines(3);
    }
    void TearDown() override
    {
        view->Destroy();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
    }
    // The text of each visual line (segments joined, markup left out).
    std::vector<std::wstring> Lines()
    {
        std::vector<std::wstring> lines;
        const auto& segs = view->GetSegments();
        for (const S_UI_TEXT_SEGMENT& s : segs) {
            if ((s.uFlags & UI_SEGMENT_LINE_START) || lines.empty())
                lines.emplace_back();
            lines.back() += view->GetText().substr(size_t(s.nStart), size_t(s.nLength));
        }
        return lines;
    }

    CTestServices services;
    CFixedMeasure measure;
    S_UI_LINE_BREAK_SETS sets;
    CUITextView* view = nullptr;
};

} // namespace

TEST_F(UITextViewTest, StartsWithTheDefaultsOfATextView)
{
    EXPECT_EQ(view->GetTypeCode(), 6);
    EXPECT_EQ(view->GetStyle() & 0x8003u, 0x8003u);
    EXPECT_EQ(view->GetClientWidth(), 100);
    EXPECT_EQ(view->GetLineHeight(), 16);
    EXPECT_EQ(view->GetVisibleLineCount(), 3);
    EXPECT_EQ(CUITextView::GetPaletteColour(6).ToArgb(), 0xFF283CFAu);
}

TEST_F(UITextViewTest, WrapsAtTheWidth)
{
    struct Case {
        const wchar_t* text;
        bool hanging;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        // A word that does not fit moves to the next line whole (allowance 0: room 100).
        {L"aaaa bbbb cccc", true, {L"aaaa bbbb ", L"cccc"}},
        // Without hanging the break is at the character.
        {L"aaaa bbbb cccc", false, {L"aaaa bbbb c", L"ccc"}},
        // Line feed, carriage return plus line feed, carriage return; an empty line stays a line.
        {L"ab\ncd\r\nef\rgh\n\nij", true, {L"ab", L"cd", L"ef", L"gh", L"", L"ij"}},
        // A punctuation mark that does not fit starts the next line only without hanging.
        {L"aaaa bbbb c.d", false, {L"aaaa bbbb c", L".d"}},
    };
    for (const Case& c : cases) {
        view->SetHanging(c.hanging, 0.0f);
        view->SetText(c.text);
        EXPECT_EQ(Lines(), c.lines) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST_F(UITextViewTest, LeadingTabIndentsByFourBlanks)
{
    view->SetText(L"\tab\tc");
    const auto& segs = view->GetSegments();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].nOffsetX, 20);
    EXPECT_EQ(segs[0].nWidth, 30); // the later tab takes no room
}

TEST_F(UITextViewTest, AWordWiderThanTheLineSwitchesHangingOffAndIsSplit)
{
    view->SetHanging(true, 0.0f);
    view->SetText(L"abcdefghijklmno");
    EXPECT_FALSE(view->IsHanging());
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"abcdefghij", L"klmno"}));
}

// With hanging on, a run of word characters that does not fit moves to the next line whole,
// markup inside it included (the markup ends a segment, yet the run goes on through it); a run
// that would leave its line empty switches hanging off for the view and is split.
TEST_F(UITextViewTest, ARunWithMarkupInsideMovesToTheNextLineWhole)
{
    struct Case {
        const wchar_t* text;  // '~' is ESC
        bool hanging;
        std::vector<std::wstring> lines;
        bool hangingAfter;
    };
    const Case cases[] = {
        {L"aaaa bbbb c~h03cc~e", true, {L"aaaa bbbb ", L"ccc"}, true},
        {L"aaaa bb~h01bb~ecc", true, {L"aaaa ", L"bbbbcc"}, true},
        {L"aaaa ~t1bbbb~ecccc", true, {L"aaaa ", L"bbbbcccc"}, true},
        // The run fills the whole line from its start: split at the width.
        {L"abcde~h03fghijklmno", true, {L"abcdefghij", L"klmno"}, false},
        {L"~h03abcde~efghijklmno", true, {L"abcdefghij", L"klmno"}, false},
        // Without hanging the break stays at the character.
        {L"aaaa bbbb c~h03cc", false, {L"aaaa bbbb c", L"cc"}, false},
        // Only markup before a character that does not fit at all: it takes the line alone and
        // hanging stays on.
        {L"~c99999xy", true, {L"x", L"y"}, true},
    };
    for (const Case& c : cases) {
        view->SetHanging(c.hanging, 0.0f);
        view->SetText(E(c.text).c_str());
        const std::string name(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(Lines(), c.lines) << name;
        EXPECT_EQ(view->IsHanging(), c.hangingAfter) << name;
    }
    // The moved run keeps its markup: on the second line the character before the markup is
    // plain and the two after it take colour 3; the first line ends before the run.
    view->SetHanging(true, 0.0f);
    view->SetText(E(L"aaaa bbbb c~h03cc~e").c_str());
    const auto& segs = view->GetSegments();
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].nWidth, 90);
    EXPECT_TRUE(segs[1].uFlags & UI_SEGMENT_LINE_START);
    EXPECT_EQ(view->GetText().substr(size_t(segs[1].nStart), size_t(segs[1].nLength)), L"c");
    EXPECT_FALSE(segs[1].uFlags & UI_SEGMENT_COLOUR);
    EXPECT_EQ(view->GetText().substr(size_t(segs[2].nStart), size_t(segs[2].nLength)), L"cc");
    EXPECT_TRUE(segs[2].uFlags & UI_SEGMENT_COLOUR);
    EXPECT_EQ(segs[2].nColour, 3);
}

TEST_F(UITextViewTest, MarkupSetsColourIndentAndExtraOffset)
{
    struct Case {
        const wchar_t* text;  // '~' is ESC
        std::vector<std::wstring> segmentTexts;
        std::vector<int> colours;  // -1: no colour flag
        std::vector<int> offsets;  // indent + extra offset
    };
    const Case cases[] = {
        {L"x~h03blue~ey", {L"x", L"blue", L"y"}, {-1, 3, -1}, {0, 0, 0}},
        {L"~h99far", {L"far"}, {99}, {0}},
        // Without two digits only ESC h is taken: a single digit stays in the text.
        {L"~h5x", {L"5x"}, {0}, {0}},
        // ESC e closes the most recent markup: the outer colour comes back.
        {L"~h01a~h02b~ec~ed", {L"a", L"b", L"c", L"d"}, {1, 2, 1, -1}, {0, 0, 0, 0}},
        // ESC t takes the next character, a digit indents by that many blanks.
        {L"~t2ab~ec", {L"ab", L"c"}, {-1, -1}, {10, 0}},
        {L"~tXab", {L"ab"}, {-1}, {0}},
        // ESC c with its five-character field padded by ESC; the text after it stays text.
        {L"~c20~~~hello~e", {L"hello"}, {-1}, {20}},
        // Any other character after ESC: only the ESC is skipped.
        {L"a~zb", {L"a", L"zb"}, {-1, -1}, {0, 0}},
    };
    for (const Case& c : cases) {
        view->SetText(E(c.text).c_str());
        const auto& segs = view->GetSegments();
        const std::string name(c.text, c.text + wcslen(c.text));
        ASSERT_EQ(segs.size(), c.segmentTexts.size()) << name;
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_EQ(view->GetText().substr(size_t(segs[i].nStart), size_t(segs[i].nLength)), c.segmentTexts[i]) << name;
            const bool coloured = (segs[i].uFlags & UI_SEGMENT_COLOUR) != 0;
            EXPECT_EQ(coloured ? segs[i].nColour : -1, c.colours[i]) << name << " segment " << i;
            EXPECT_EQ(segs[i].nOffsetX + segs[i].nExtraX, c.offsets[i]) << name << " segment " << i;
        }
    }
}

TEST_F(UITextViewTest, ColourIndexPastThePaletteDrawsInTheTextColour)
{
    view->SetTextColour(CColor32(1, 2, 3, 255));
    view->SetText(E(L"~h03a~e~h99b").c_str());
    const auto& segs = view->GetSegments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(view->GetSegmentColour(segs[0]).ToArgb(), 0xFF0000FFu);
    ASSERT_LT(CUITextView::GetPaletteSize(), 100);
    EXPECT_EQ(view->GetSegmentColour(segs[1]).ToArgb(), 0xFF010203u);
}

TEST_F(UITextViewTest, IndentedAndColouredLinesKeepTheirText)
{
    view->SetClientWidth(20000);
    view->AddIndentedLine(L"hello", 20);
    view->AddColouredIndentedLine(L"text", 7, CColor32(255, 0, 0, 255));
    view->AddIndentedLine(L"edge", 12345);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"hello", L"text", L"edge"}));
    const auto& segs = view->GetSegments();
    EXPECT_EQ(segs[0].nExtraX, 20);
    EXPECT_EQ(segs[1].nExtraX, 7);
    EXPECT_EQ(view->GetSegmentColour(segs[1]).ToArgb(), 0xFFFF0000u);
    EXPECT_EQ(segs[2].nExtraX, 12345);
}

TEST_F(UITextViewTest, LineNeverStartsWithHangingPunctuationOrSmallKana)
{
    view->SetHanging(true, 14.0f);
    view->SetClientWidth(64); // room 50: five characters
    for (const wchar_t* text : {L"\u3042\u3044\u3046\u3048\u304A\u300D\u304B\u304D\u304F",
                                L"\u3042\u3044\u3046\u3048\u304A\u3063\u304B\u304D\u304F",
                                L"\u3042\u3044\u3046\u3048\u304A\u3002\u304B\u304D\u304F\u3051\u3053\u3055\u3001\u3057"}) {
        view->SetText(text);
        const std::vector<std::wstring> lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].size(), 6u); // the punctuation hangs on the first line
        for (const std::wstring& line : lines)
            EXPECT_FALSE(!line.empty() && sets.IsHanging(line[0]));
    }
}

TEST_F(UITextViewTest, AddLineKeepsAtMostTheCappedLines)
{
    view->SetLineCap(3);
    for (const wchar_t* line : {L"one", L"two", L"three", L"four", L"five"})
        view->AddLine(line);
    EXPECT_EQ(view->GetLineCount(), 3);
    EXPECT_EQ(view->GetText(), L"three\nfour\nfive");
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"three", L"four", L"five"}));
}

TEST_F(UITextViewTest, DroppedLinesRestateTheMarkupStillOpen)
{
    view->SetLineCap(2);
    view->AppendText(E(L"~h01a\nb\nc").c_str());
    EXPECT_EQ(view->GetText(), E(L"~h01b\nc"));
    const auto& segs = view->GetSegments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].nColour, 1);
    EXPECT_TRUE(segs[0].uFlags & UI_SEGMENT_COLOUR);
    EXPECT_EQ(view->GetText().substr(size_t(segs[0].nStart), 1), L"b");
}

TEST_F(UITextViewTest, AppendingFollowsTheEndUnlessScrolledUp)
{
    for (int i = 0; i < 5; ++i)
        view->AddLine(L"line");
    EXPECT_EQ(view->GetTopLine(), 2);
    view->SetFollowEnd(false);
    view->ScrollToLine(2); // shows the end
    view->AddLine(L"more");
    EXPECT_EQ(view->GetTopLine(), 3);
    view->ScrollToLine(0);
    view->AddLine(L"again");
    EXPECT_EQ(view->GetTopLine(), 0);
}

TEST_F(UITextViewTest, AutomaticHeightStaysWithinItsLinesAndTheScrollBarGetsTheRange)
{
    ASSERT_TRUE(view->CreateScrollBar(15, 0));
    view->SetClientWidth(100);
    view->SetAutoHeight(true, 5, 1);
    view->SetText(L"1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_EQ(view->GetVisibleLineCount(), 5);
    EXPECT_EQ(view->GetClientHeight(), 5 * 16);
    ASSERT_NE(view->GetScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(view->GetScrollBar()->GetTrack()->GetRange(), 9.0f);
    EXPECT_FLOAT_EQ(view->GetScrollBar()->GetTrack()->GetPage(), 5.0f);
    view->SetText(L"one");
    EXPECT_EQ(view->GetVisibleLineCount(), 1);
}

TEST_F(UITextViewTest, ScrollNotificationMovesTheFirstLine)
{
    ASSERT_TRUE(view->CreateScrollBar(15, 0));
    view->SetClientWidth(100);
    view->SetClientHeightLines(3);
    view->SetViewFlags(UI_TEXT_VIEW_START_AT_TOP);
    view->SetText(L"1\n2\n3\n4\n5\n6");
    EXPECT_EQ(view->GetTopLine(), 0);
    EXPECT_TRUE(view->GetScrollBar()->ScrollDown());
    EXPECT_EQ(view->GetTopLine(), 1);
    view->ScrollToLine(10);
    EXPECT_EQ(view->GetTopLine(), 3);
}

TEST_F(UITextViewTest, CopyingASelectionGivesLinesSeparatedByCrLfWithoutMarkup)
{
    view->SetText(E(L"ab\n~h01cd~e\n").c_str());
    view->SetSelection(0, int(view->GetText().size()));
    EXPECT_EQ(view->GetSelectedText(), L"ab\r\ncd");
    EXPECT_EQ(uitext::CopyText(E(L"x~c5~~~~y~t3z"), 0, 100), L"xyz");
}

TEST_F(UITextViewTest, NullTextsAreIgnored)
{
    view->SetText(L"keep");
    view->SetText(nullptr);
    view->AppendText(nullptr);
    view->AddLine(nullptr);
    EXPECT_EQ(view->GetText(), L"keep");
}

TEST(UITextLayout, MarkupStackIsBoundedAndRestatedExactly)
{
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += E(L"~h02");
    text += E(L"~t3~c40~~~x");
    const S_UI_TEXT_MARKUP st = uitext::MarkupAt(text, text.size(), 5);
    EXPECT_EQ(st.nDepth, S_UI_TEXT_MARKUP::kMaxDepth);
    const std::wstring again = uitext::RestateMarkup(st);
    const S_UI_TEXT_MARKUP back = uitext::MarkupAt(again, again.size(), 5);
    EXPECT_EQ(back.nDepth, st.nDepth);
    EXPECT_EQ(back.nColour, st.nColour);
    EXPECT_EQ(back.nIndentX, st.nIndentX);
    EXPECT_EQ(back.nExtraX, st.nExtraX);
}

TEST_F(UITextViewTest, DrawClipsToTheTextAreaAndFillsTheSelectionLineByLine)
{
    view->SetPosition(CUIPoint(10.0f, 20.0f));
    view->SetBackgroundColour(CColor32::FromArgb(0xFF112233u));
    view->SetText(L"ab\ncd");
    view->SetSelection(1, 4); // "b", the line feed and "c"
    uitest::CDrawRecorder recorder;
    IUIDrawRecorder* previous = g_UIRenderer.SetRecorder(&recorder);
    view->Draw();
    g_UIRenderer.SetRecorder(previous);
    ASSERT_FALSE(recorder.scissors.empty());
    const S_UI_CLIP_RECT clip = recorder.scissors.front().second;
    EXPECT_EQ(clip.x, 18);
    EXPECT_EQ(clip.y, 27);
    EXPECT_EQ(clip.w, 100);
    EXPECT_EQ(clip.h, 50);
    auto has = [&](float left, float top, uint8_t grey) {
        for (const S_UI_QUAD& q : recorder.quads)
            if (q.fLeft == left && q.fTop == top && q.aColours[0].r == grey && q.aColours[0].g == grey)
                return true;
        return false;
    };
    EXPECT_TRUE(has(28.0f, 28.0f, 0x80)); // "b" on the first line
    EXPECT_TRUE(has(18.0f, 44.0f, 0x80)); // "c" on the second
    EXPECT_FALSE(has(18.0f, 28.0f, 0x80)); // "a" is not selected
    bool outline = false;
    for (const S_UI_QUAD& q : recorder.quads)
        outline = outline || (q.fLeft == 10.0f && q.fTop == 20.0f && q.aColours[0].r == 0x11 && q.aColours[0].b == 0x33);
    EXPECT_TRUE(outline);
}

namespace {

S_UI_INPUT_EVENT KeyAction(int action)
{
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_KEY;
    ev.uFlags = uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED;
    ev.key.abActions[action] = 1;
    return ev;
}

} // namespace

TEST_F(UITextViewTest, ArrowKeysScrollAndRightReturnsToTheReturnLine)
{
    view->SetText(L"1\n2\n3\n4\n5\n6\n7\n8");
    ASSERT_EQ(view->GetTopLine(), 0);
    struct Step {
        int action;
        int expectedTop;
    };
    // Down a line, down again, up a page (stops at 0), down, right back to the return line 4.
    view->SetReturnLine(4);
    for (const Step& s : {Step{40, 1}, Step{40, 2}, Step{41, 0}, Step{40, 1}, Step{42, 4}, Step{39, 3}}) {
        S_UI_INPUT_EVENT ev = KeyAction(s.action);
        view->OnKeyInput(ev);
        EXPECT_EQ(view->GetTopLine(), s.expectedTop) << "action " << s.action;
        EXPECT_FALSE(CUIInput::IsActionPressed(ev, s.action)) << "the action is consumed";
    }
}

TEST_F(UITextViewTest, EscapeInTheViewClosesAWindowWithACloseButtonElseNotifiesIt)
{
    CUIWindow* window = new CUIWindow(kTaskClassWindow, 0x40031);
    CRecordingElement* listener = new CRecordingElement(kTaskClassControl, 0x12F02);
    window->SetListener(listener);
    window->SetNotifyCommand(13, 0x7013);
    CUITextView* inner = new CUITextView();
    window->AddChild(inner);
    window->RequestShow();
    CUIElement::SendUIEvent(inner, UI_EVENT_ESCAPE);
    EXPECT_FALSE(window->IsOwnHidden());
    EXPECT_EQ(listener->Count(0x7013), 1);
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON);
    CUIElement::SendUIEvent(inner, UI_EVENT_ESCAPE);
    EXPECT_TRUE(window->IsOwnHidden());
    EXPECT_EQ(listener->Count(0x7013), 1);
    window->SetListener(nullptr);
    window->Destroy();
    listener->Destroy();
}

TEST_F(UITextViewTest, ColouredLinesAppendTheirColourToThePaletteOnce)
{
    const CColor32 colour(12, 34, 56, 255);
    const int before = CUITextView::GetPaletteSize();
    wchar_t code[3];
    ASSERT_TRUE(CUITextView::FindOrAddColour(colour, code));
    const int index = (code[0] - L'0') * 10 + (code[1] - L'0');
    EXPECT_TRUE(CUITextView::GetPaletteColour(index).Equals(colour));
    EXPECT_LE(CUITextView::GetPaletteSize(), before + 1);
    wchar_t again[3];
    ASSERT_TRUE(CUITextView::FindOrAddColour(colour, again));
    EXPECT_EQ(std::wstring(again), std::wstring(code));
    view->AddColouredLine(L"tinted", colour);
    const auto& segs = view->GetSegments();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_TRUE(view->GetSegmentColour(segs[0]).Equals(colour));
}

}  // namespace CALYXO_TEST_FILE
