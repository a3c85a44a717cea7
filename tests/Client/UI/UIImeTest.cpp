// The input-method binding through a scripted input method: the composition parts read by
// their bits, clauses and their target, candidate lists read only inside their bytes, paging,
// the context handling, the conversion-mode indicator and the result hand-over of the window.
#include "Client/Data/TextTables.h"
#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Input/UIImeCandidateList.h"
#include "Client/UI/Input/UIImeCandidatePages.h"
#include "Client/UI/Input/UIImeCompositionLabel.h"
#include "Client/UI/Input/UIImeModeIndicator.h"
#include "Client/UI/Input/UIImeWindow.h"
#include "FakeImeApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// An arbitrary non-null handle. The scripted api answers in place of imm32, so these tests create
// no real window for it.
void* const kWindow = reinterpret_cast<void*>(0x1234);

// Gives each test its own scripted api and a binding already initialised on it. m_Api is declared
// before m_Ime, so it is destroyed after it and the pointer passed to SetApi stays valid for the
// binding's whole life.
class UIImeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The api must be set before Init, because Init already works through it: it detaches the
        // default context, opens its own and sets the conversion status.
        m_Ime.SetApi(&m_Api);
        m_Ime.Init(kWindow);
    }

    // HandleMessage can rewrite lParam in place, so the value it leaves is the return value here.
    // Its own result, 0 for handled and 1 for pass on, goes out through pResult when that is
    // given.
    intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam, int* pResult = nullptr)
    {
        const int result = m_Ime.HandleMessage(message, wParam, lParam);
        if (pResult != nullptr)
            *pResult = result;
        return lParam;
    }

    CFakeImeApi m_Api;
    CUIIme m_Ime;
};

TEST_F(UIImeTest, InitDetachesTheDefaultContextOpensItsOwnAndSetsNativeRomanFullShape)
{
    EXPECT_EQ(m_Api.attached, nullptr);
    EXPECT_TRUE(m_Api.textFrameCalled);
    EXPECT_TRUE(m_Api.open);
    uint32_t conversion = 0, sentence = 0;
    m_Ime.GetConversionStatus(&conversion, &sentence);
    // 25 is 1 + 8 + 16: native, full shape and roman.
    EXPECT_EQ(conversion, 25u);
    EXPECT_EQ(sentence, 8u);  // kept
    EXPECT_FALSE(m_Ime.HasContext());

    // The own context is attached only while the focus is held. Init creates it but leaves the
    // window without any context.
    m_Ime.SetFocusState(true);
    EXPECT_EQ(m_Api.attached, m_Api.ownContext);
    EXPECT_TRUE(m_Ime.HasContext());
    m_Ime.SetFocusState(true);  // no change: nothing is sent
    EXPECT_TRUE(m_Api.notified.empty());
    // Losing the focus detaches the context and cancels a composition in progress, so half-typed
    // text does not wait for the next focus.
    m_Ime.SetFocusState(false);
    EXPECT_EQ(m_Api.attached, nullptr);
    ASSERT_EQ(m_Api.notified.size(), 1u);  // the composition is cancelled
    EXPECT_EQ(m_Api.notified[0].action, CUIIme::kActionCompositionStr);
    EXPECT_EQ(m_Api.notified[0].index, CUIIme::kCancel);

    m_Ime.Shutdown();
    EXPECT_EQ(m_Api.attached, m_Api.defaultContext);
    EXPECT_TRUE(m_Api.destroyed);
    // Starts at 0, the value for a handled message, so the 1 below must come from HandleMessage.
    int result = 0;
    Send(CUIIme::kMsgStartComposition, 0, 0, &result);
    EXPECT_EQ(result, 1);  // without a window nothing is handled
}

// With the conversion calls failing, neither the request for 3 nor the refresh may replace the 25
// that Init stored. The null sentence pointer shows that a caller can ask for one value alone.
TEST_F(UIImeTest, AFailedConversionCallKeepsTheStoredStatus)
{
    m_Api.conversionFails = true;
    m_Ime.SetConversionStatus(3, 0);
    m_Ime.RefreshConversionStatus();
    uint32_t conversion = 0;
    m_Ime.GetConversionStatus(&conversion, nullptr);
    EXPECT_EQ(conversion, 25u);
}

TEST_F(UIImeTest, EachCompositionPartIsReadWithItsBitAndEmptiedWithout)
{
    m_Ime.SetFocusState(true);
    // All parts hold data from the start, so a part found empty below was left out because its bit
    // was missing, not because there was nothing to read. The eight bytes are the UTF-16 units 1,
    // 2, 3 and 4, low byte first.
    for (int part = 0; part < UI_IME_PART_COUNT; ++part)
        m_Api.parts[kImePartBits[part]] = {1, 0, 2, 0, 3, 0, 4, 0};
    for (int part = 0; part < UI_IME_PART_COUNT; ++part) {
        SCOPED_TRACE(part);
        int result = -1;
        Send(CUIIme::kMsgComposition, 0, kImePartBits[part], &result);
        EXPECT_EQ(result, 0);
        for (int other = 0; other < UI_IME_PART_COUNT; ++other) {
            const std::vector<uint8_t>& bytes = m_Ime.GetComposition().aParts[other];
            // The previous pass filled another part. Finding it empty now shows that each message
            // replaces the whole composition instead of adding to it.
            if (other != part) {
                EXPECT_TRUE(bytes.empty());
                continue;
            }
            // Strings carry a zero unit after them; clauses and attributes are exact.
            const size_t expected = part <= UI_IME_RESULT_READ_STR ? 10 : 8;
            // The string parts come first in the enum, up to UI_IME_RESULT_READ_STR. They measure
            // 8 bytes plus 2 for the zero unit, the others exactly 8.
            ASSERT_EQ(bytes.size(), expected);
            EXPECT_EQ(bytes[6], 4);
        }
    }
    // Bit 0x8 is the composition string. A negative length is an error code of the input method
    // and must leave the part empty, not be taken as a size.
    m_Api.errors[0x8] = -1;
    Send(CUIIme::kMsgComposition, 0, 0x8);
    EXPECT_TRUE(m_Ime.GetComposition().aParts[UI_IME_COMP_STR].empty());
    // The end of a composition resets the cursor to -1, which means no cursor.
    Send(CUIIme::kMsgEndComposition, 0, 0);
    EXPECT_EQ(m_Ime.GetComposition().nCursor, -1);
}

// Bit 0x20 asks for the clause offsets, four bytes each. Ten bytes hold the offsets 0 and 3 and
// two stray bytes, which are cut off so that 8 remain and no reader meets half an offset.
TEST_F(UIImeTest, AClausePartKeepsOnlyWholeOffsets)
{
    m_Ime.SetFocusState(true);
    m_Api.parts[0x20] = {0, 0, 0, 0, 3, 0, 0, 0, 9, 9};
    Send(CUIIme::kMsgComposition, 0, 0x20);
    EXPECT_EQ(m_Ime.GetComposition().aParts[UI_IME_COMP_CLAUSE].size(), 8u);
}

TEST(UIImeSegmentsTest, ClausesBecomeSegmentsWithTheFirstTargetMarked)
{
    // Starts at -2, neither an index nor the -1 for no target, so BuildSegments must write it.
    int32_t target = -2;
    // Each pair of neighbouring offsets bounds one segment: 0 to 2, 2 to 5 and 5 to 7, so four
    // offsets make three segments. The middle one has attribute 3, a target clause not yet
    // converted, and its index 1 becomes the target.
    auto segments = CUIImeCompositionLabel::BuildSegments(CFakeImeApi::Words({0, 2, 5, 7}), {2, 2, 3, 3, 3, 0, 0}, 7, &target);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].nStart, 2);
    EXPECT_EQ(segments[1].nEnd, 5);
    EXPECT_EQ(segments[1].nAttribute, 3);
    EXPECT_EQ(target, 1);

    // Without clauses the whole text becomes a single plain segment from 0 to 4, and the target is
    // reset to -1 instead of keeping the 1 from above.
    segments = CUIImeCompositionLabel::BuildSegments({}, {}, 4, &target);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].nEnd, 4);
    EXPECT_EQ(segments[0].nAttribute, 0);
    EXPECT_EQ(target, -1);
}

TEST(UIImeSegmentsTest, OffsetsBeyondTheTextOrAttributesAreClampedOrDropped)
{
    int32_t target = -1;
    // Four attributes for a text of six: every end stops at 4, a start at or past it is dropped.
    const auto segments = CUIImeCompositionLabel::BuildSegments(CFakeImeApi::Words({0, 3, 5000, 4, 0x7FFFFFFF}),
                                                                {1, 1, 1, 2}, 6, &target);
    // The pairs run as follows: 0 to 3 stays, 3 to 5000 is cut to 3 to 4, and the pairs starting
    // at 5000 and at 4 are dropped.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].nEnd, 3);
    EXPECT_EQ(segments[1].nStart, 3);
    EXPECT_EQ(segments[1].nEnd, 4);
    // Attribute 1, a converted target clause, marks the target just as attribute 3 does.
    EXPECT_EQ(target, 0);
}

TEST_F(UIImeTest, CandidatesAreReadOnlyInsideTheReportedBytes)
{
    m_Ime.SetFocusState(true);
    m_Api.candidates = CFakeImeApi::CandidateList({L"one", L"two", L"three"}, 1, 9);
    // The open notification makes the binding fetch the list from the input method. GetCandidates
    // then parses the bytes it kept.
    Send(CUIIme::kMsgNotify, CUIIme::kNotifyOpenCandidate, 0);
    S_UI_IME_CANDIDATES candidates;
    ASSERT_TRUE(m_Ime.GetCandidates(candidates));
    EXPECT_EQ(candidates.aTexts, (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(candidates.uSelection, 1u);
    EXPECT_EQ(candidates.uPageSize, 9u);

    // The last text loses its end and the second points far outside: only the first is read.
    std::vector<uint8_t> broken = CFakeImeApi::CandidateList({L"one", L"two", L"three"}, 0, 9);
    const uint32_t bad = 0xFFFFFF00u;
    // The list header takes 24 bytes and the text offsets follow, so byte 28 holds the offset of
    // the second text.
    std::memcpy(broken.data() + 28, &bad, 4);
    broken.resize(broken.size() - 2);
    const uint32_t size = static_cast<uint32_t>(broken.size());
    // The size field is set to the shortened length. The third text is then refused for its
    // missing end and not for a size that disagrees with the bytes.
    std::memcpy(broken.data(), &size, 4);
    ASSERT_TRUE(CUIIme::ParseCandidates(broken, candidates));
    EXPECT_EQ(candidates.aTexts, (std::vector<std::wstring>{L"one"}));

    // A count far beyond the offsets present reads no offset outside the bytes.
    std::vector<uint8_t> counted = CFakeImeApi::CandidateList({L"a"}, 0, 9);
    const uint32_t huge = 0x40000000u;
    // Byte 8 holds the count. Four bytes for each of 0x40000000 offsets would wrap to 0 in 32
    // bits, so a bounds check multiplied out that way would let this count through.
    std::memcpy(counted.data() + 8, &huge, 4);
    ASSERT_TRUE(CUIIme::ParseCandidates(counted, candidates));
    EXPECT_EQ(candidates.aTexts.size(), 1u);

    // Closing drops the stored list, and GetCandidateBuffer answers null from then on.
    Send(CUIIme::kMsgNotify, CUIIme::kNotifyCloseCandidate, 0);
    EXPECT_EQ(m_Ime.GetCandidateBuffer(), nullptr);
}

// Twelve characters fit uncut. A longer text keeps its first twelve and gains only the first
// character of the mark, 13 in all, which is also the width reported for a text of 20.
TEST(UIImeCandidatePagesTest, LongCandidatesAreCutWithTheMark)
{
    const std::wstring twelve = L"abcdefghijkl";
    EXPECT_EQ(CUIImeCandidatePages::FormatRow(twelve, L"~~"), twelve);
    EXPECT_EQ(CUIImeCandidatePages::FormatRow(L"abcdefghijklmnopqrst", L"~~"), twelve + L"~");
    EXPECT_EQ(CUIImeCandidatePages::WidthChars(2), 4);
    EXPECT_EQ(CUIImeCandidatePages::WidthChars(20), 13);
}

TEST_F(UIImeTest, ANewPageStartIsToldOnce)
{
    CUIImeCandidatePages pages;
    // Before a page size is known SyncPage returns true. Once SetPageSize has been called it
    // returns false and can work out pages.
    EXPECT_TRUE(pages.SyncPage(m_Ime, 20, 0));
    pages.SetPageSize(9);
    EXPECT_FALSE(pages.SyncPage(m_Ime, 20, 3));
    EXPECT_TRUE(m_Api.notified.empty());
    // Selection 10 with nine rows a page lies on the page starting at 10 / 9 * 9 = 9, which is new
    // and is told. Selection 11 lies on the same page, so the second call sends nothing.
    pages.SyncPage(m_Ime, 20, 10);
    pages.SyncPage(m_Ime, 20, 11);
    ASSERT_EQ(m_Api.notified.size(), 1u);
    EXPECT_EQ(m_Api.notified[0].action, CUIIme::kActionSetCandidatePageStart);
    EXPECT_EQ(m_Api.notified[0].value, 9u);
    EXPECT_EQ(pages.GetPageStart(), 9);
}

TEST_F(UIImeTest, SetContextIsPassedOnWithoutTheSystemWindows)
{
    int result = 0;
    // The bits cleared are 0xC000000F: the system's composition window, its guide line and its
    // four candidate windows. The result 1 lets the message go on to the system with what is left.
    EXPECT_EQ(Send(CUIIme::kMsgSetContext, 1, static_cast<intptr_t>(0xFFFFFFFFu), &result), 0x3FFFFFF0);
    EXPECT_EQ(result, 1);
    // The character message is swallowed with lParam untouched, while an ordinary key-down,
    // 0x0100, is left to others.
    EXPECT_EQ(Send(CUIIme::kMsgImeChar, 0, 7, &result), 7);
    EXPECT_EQ(result, 0);
    Send(0x0100, 0, 0, &result);
    EXPECT_EQ(result, 1);
}

// The conversion bits are 1 native, 2 katakana, 8 full shape and 16 roman. 0x0411 is Japanese and
// 0x0412 Korean. Native without full shape and katakana counts as half-width alphanumeric, and a
// closed input method or another language gives the off mode whatever the bits say.
TEST(UIImeModeTest, EveryConversionStateOfAJapaneseLayoutHasItsMode)
{
    struct S_CASE {
        bool open;
        uint32_t conversion;
        uint16_t language;
        int32_t mode;
        bool roman;
        int textId;
    };
    const S_CASE cases[] = {
        {true, 0x8 | 0x1 | 0x2, 0x0411, UI_IME_MODE_FULL_KATAKANA, false, 279},
        {true, 0x8 | 0x1 | 0x10, 0x0411, UI_IME_MODE_HIRAGANA, true, 278},
        {true, 0x8, 0x0411, UI_IME_MODE_FULL_ALPHANUMERIC, false, 280},
        {true, 0x1 | 0x2, 0x0411, UI_IME_MODE_HALF_KATAKANA, false, 281},
        {true, 0x1, 0x0411, UI_IME_MODE_HALF_ALPHANUMERIC, false, 282},
        {true, 0x0, 0x0411, UI_IME_MODE_HALF_ALPHANUMERIC, false, 282},
        {false, 0x9, 0x0411, UI_IME_MODE_OFF, false, 277},
        {true, 0x9, 0x0412, UI_IME_MODE_OFF, false, 277},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.conversion);
        // Starts as the opposite of the expected value, so ComputeMode must write it in every
        // case, the off mode included.
        bool roman = !c.roman;
        const int32_t mode = CUIImeModeIndicator::ComputeMode(c.open, c.conversion, c.language, &roman);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(roman, c.roman);
        EXPECT_EQ(CUIImeModeIndicator::ModeTextId(mode), c.textId);
    }
}

// Plays the parent of the input-method window: it records the command of each data message from
// that window's class and still hands every message to the base class.
class CResultCatcher : public CUIWindow {
public:
    CResultCatcher() : CUIWindow(kTaskClassUI, 77) {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA && msg.nClassCode == kTaskImeWindow.nClassCode)
            commands.push_back(msg.nSubId);
        return CUIWindow::HandleMessage(msg);
    }
    std::vector<int32_t> commands;
};

TEST_F(UIImeTest, AResultStringReachesTheEditBoxAsItsResultCommand)
{
    // The window classes work on the global binding, not on m_Ime. It is pointed at this test's
    // api and released at the end, since m_Api dies with the fixture.
    g_UIIme.SetApi(&m_Api);
    CUIImeWindow window;
    CResultCatcher box;
    box.AddChild(&window);
    CUIImeCompositionLabel* label = new CUIImeCompositionLabel();
    window.AddChild(label);
    window.SetCommands(0x20006, 0x20007);

    S_UI_IME_COMPOSITION composition;
    // The zero is appended by hand because the binding stores its strings with a zero unit after
    // them.
    composition.aParts[UI_IME_RESULT_STR] = CFakeImeApi::Utf16(std::wstring(L"kanji") + L'\0');
    EXPECT_TRUE(label->TakeResult(composition));
    EXPECT_STREQ(label->GetBuffer().GetText(), L"kanji");
    // The label tells its parent window, which sends the first code of SetCommands on to the box.
    EXPECT_EQ(box.commands, std::vector<int32_t>{0x20006});

    composition.aParts[UI_IME_RESULT_STR].clear();
    // An empty result part means no text was committed: no command goes out and the count stays at
    // 1.
    EXPECT_FALSE(label->TakeResult(composition));
    EXPECT_EQ(box.commands.size(), 1u);
    // Taken apart from the inside out, so that no parent still lists a child that is gone.
    window.RemoveChild(label);
    label->Destroy();
    box.RemoveChild(&window);
    g_UIIme.SetApi(nullptr);
}

} // namespace

namespace {

TEST_F(UIImeTest, TheCandidateListShowsOnePageWithLongCandidatesCut)
{
    g_UIIme.SetApi(&m_Api);
    g_UIIme.Init(kWindow);
    g_UIIme.SetFocusState(true);
    CUIImeWindow window;
    ASSERT_TRUE(window.BuildParts());
    CUIImeCandidateList* list = window.GetCandidateList();
    ASSERT_NE(list, nullptr);

    std::vector<std::wstring> texts;
    for (int i = 0; i < 12; ++i)
        texts.push_back(i == 1 ? std::wstring(20, L'x') : std::wstring(1, wchar_t(L'a' + i)));
    m_Api.candidates = CFakeImeApi::CandidateList(texts, 2, 9);
    intptr_t lParam = 0;
    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyOpenCandidate, lParam);
    EXPECT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(std::wstring(list->GetRowText(0)), L"a");
    // The cut row has twelve characters plus one of the mark from text 276. Without such a text
    // there is no mark, so the expected length depends on the loaded table.
    EXPECT_EQ(std::wcslen(list->GetRowText(1)), 12u + (std::wcslen(GetText3(276)) > 0 ? 1u : 0u));
    EXPECT_EQ(list->GetSelectedRow(), 2);
    // Nine rows of 18 pixels between the margins, 13 characters wide at most.
    EXPECT_FLOAT_EQ(list->GetSize().GetPixelY(), 9 * 18 + 12 + 22);
    EXPECT_FLOAT_EQ(list->GetSize().GetPixelX(), 13 * 14 + 38);
    // Selection 2 is on the first page, which needs no notification.
    EXPECT_TRUE(m_Api.notified.empty());

    // Moving the selection to the second page tells the input method once.
    m_Api.candidates = CFakeImeApi::CandidateList(texts, 10, 9);
    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyChangeCandidate, lParam);
    m_Api.candidates = CFakeImeApi::CandidateList(texts, 11, 9);
    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyChangeCandidate, lParam);
    ASSERT_EQ(m_Api.notified.size(), 1u);
    EXPECT_EQ(m_Api.notified[0].value, 9u);
    // The selected row counts through the whole list, not within the page.
    EXPECT_EQ(list->GetSelectedRow(), 11);

    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyCloseCandidate, lParam);
    EXPECT_FALSE(list->IsVisible());
    window.DestroyWindow();
    g_UIIme.SetApi(nullptr);
}

// A list opened again without being closed keeps the page size it had: the input method learns
// the page of a selection that opens on a later page.
TEST_F(UIImeTest, AListOpenedAgainFindsThePageOfItsSelectionWithThePageSizeItHad)
{
    g_UIIme.SetApi(&m_Api);
    g_UIIme.Init(kWindow);
    g_UIIme.SetFocusState(true);
    CUIImeWindow window;
    ASSERT_TRUE(window.BuildParts());
    CUIImeCandidateList* list = window.GetCandidateList();
    ASSERT_NE(list, nullptr);

    std::vector<std::wstring> texts;
    for (int i = 0; i < 12; ++i)
        texts.push_back(std::wstring(1, wchar_t(L'a' + i)));
    intptr_t lParam = 0;
    m_Api.candidates = CFakeImeApi::CandidateList(texts, 0, 9);
    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyOpenCandidate, lParam);
    EXPECT_TRUE(m_Api.notified.empty());
    EXPECT_EQ(list->GetPages().GetPageSize(), 9);

    // One text fewer, so the count of 11 below proves that the second opening replaced the first
    // list.
    texts.pop_back();
    m_Api.candidates = CFakeImeApi::CandidateList(texts, 10, 9);
    window.OnImeMessage(CUIIme::kMsgNotify, CUIIme::kNotifyOpenCandidate, lParam);
    // With the page size still 9, selection 10 gives page start 9, and that is sent on opening
    // without any change notification.
    ASSERT_EQ(m_Api.notified.size(), 1u);
    EXPECT_EQ(m_Api.notified[0].action, CUIIme::kActionSetCandidatePageStart);
    EXPECT_EQ(m_Api.notified[0].value, 9u);
    EXPECT_EQ(list->GetItemCount(), 11);
    EXPECT_EQ(list->GetSelectedRow(), 10);
    window.DestroyWindow();
    g_UIIme.SetApi(nullptr);
}

} // namespace

namespace {

TEST_F(UIImeTest, TheModeIndicatorReadsTheConversionStatusOfTheOwnContext)
{
    CUIImeModeIndicator indicator;
    indicator.UpdateMode(m_Ime);  // 25 was set at start: native, full shape, roman
    EXPECT_EQ(indicator.GetMode(), UI_IME_MODE_HIRAGANA);
    EXPECT_TRUE(indicator.IsRoman());
    // The conversion bits are still 25. Closing the input method alone is enough to switch the
    // indicator off.
    m_Api.open = false;
    indicator.UpdateMode(m_Ime);
    EXPECT_EQ(indicator.GetMode(), UI_IME_MODE_OFF);
}

} // namespace

namespace {

TEST_F(UIImeTest, TheMainWindowsMessagesReachTheBindingThroughTheImeWindow)
{
    g_UIIme.SetApi(&m_Api);
    g_UIIme.Init(kWindow);
    intptr_t lParam = static_cast<intptr_t>(0xFFFFFFFFu);
    // lParam is passed by pointer so that the caller can give the reduced window bits to the
    // default window procedure.
    EXPECT_EQ(CUIImeWindow::HandleWindowMessage(CUIIme::kMsgSetContext, 1, &lParam), 1);
    EXPECT_EQ(lParam, 0x3FFFFFF0);
    EXPECT_EQ(CUIImeWindow::HandleWindowMessage(CUIIme::kMsgStartComposition, 0, &lParam), 0);
    EXPECT_TRUE(g_UIIme.IsComposing());
    EXPECT_EQ(CUIImeWindow::HandleWindowMessage(0x0201, 0, &lParam), 1);  // not the input method's
    // Shut down while the api is still set, so the calls that restore the default context reach
    // the scripted one.
    g_UIIme.Shutdown();
    g_UIIme.SetApi(nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
