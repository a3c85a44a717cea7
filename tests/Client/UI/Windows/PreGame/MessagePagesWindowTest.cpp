// The message pages: the cutter, the server pages with their closing page once per run, the
// notices with their read report, Enter as OK, Escape taking the way back, and the scroll bars
// of the page views of this window and the agreement window.
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Windows/PreGame/AgreementWindow.h"
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"
#include "PreGameTestSupport.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

struct S_CUT_CASE {
    const char* name;
    std::string bytes; // the buffer, terminator included where the case has one
    std::vector<std::string> pages;
};

std::vector<std::string> Cut(std::string bytes)
{
    std::vector<char> buffer(bytes.begin(), bytes.end());
    std::vector<const char*> pages;
    CMessagePagesWindow::CutPages(buffer.data(), buffer.size(), pages);
    std::vector<std::string> out;
    for (const char* page : pages)
        out.emplace_back(page);
    return out;
}

TEST(MessagePagesCutter, CutsAtMarkersOutsideMultiByteCharacters)
{
    using namespace std::string_literals;
    const S_CUT_CASE cases[] = {
        {"markers, a line break and an empty page", "A^p\r\nB^p^pC\0"s, {"A", "B", "C"}},
        {"a lone CR or LF after a marker", "A^p\rB^p\nC\0"s, {"A", "B", "C"}},
        {"no marker", "plain\0"s, {"plain"}},
        {"only markers", "^p^p\r\n\0"s, {}},
        {"three-byte characters around a marker", "\xE3\x81\x82^p\xE3\x81\x84\0"s, {"\xE3\x81\x82", "\xE3\x81\x84"}},
        {"a four-byte character before a marker", "\xF0\x9F\x98\x80^pX\0"s, {"\xF0\x9F\x98\x80", "X"}},
        // A lead byte skips real continuation bytes only: the terminator ends the text.
        {"a lead byte before the terminator", "A\xE3\0X^pB\0"s, {"A\xE3"}},
        {"a four-byte lead before the terminator", "A\xF0\x9F\0^pB\0"s, {"A\xF0\x9F"}},
        // The last byte of the buffer is always the end, even without a terminator.
        {"a full buffer", "AB^pCD"s, {"AB", "C"}},
        {"a lead byte at the end of a full buffer", "AB^pC\xE3"s, {"AB", "C"}},
    };
    for (const S_CUT_CASE& c : cases)
        EXPECT_EQ(c.pages, Cut(c.bytes)) << c.name;
}

TEST(MessagePagesCutter, StopsAtTheLastByteOfAFullLoginTextBuffer)
{
    // 8192 bytes of text and one more byte where the terminator belongs, all of them three-byte
    // leads: the scan ends inside the buffer.
    std::string bytes(IPreGameSource::kLoginTextBytes + 1, '\xE3');
    bytes[0] = 'A';
    const std::vector<std::string> pages = Cut(bytes);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(size_t(IPreGameSource::kLoginTextBytes), pages[0].size());
}

class MessagePagesWindowTest : public PreGameTest {
protected:
    void SetUp() override
    {
        PreGameTest::SetUp();
        CMessagePagesWindow::ResetClosingPage();
    }
    void TearDown() override
    {
        CMessagePagesWindow::ResetClosingPage();
        PreGameTest::TearDown();
    }
    CMessagePagesWindow* Pages() const { return Child<CMessagePagesWindow>(kTaskMenuNotice.nId); }
    std::wstring Shown() const { return Pages()->GetView()->GetText(); }
    std::wstring Title() const { return Pages()->GetTitleLine()->GetText(); }
};

TEST_F(MessagePagesWindowTest, ServerPagesEndWithTheClosingPageOnceThenTheLoginWindow)
{
    source.hasText = true;
    source.loginText = "A^p\r\nB^p^pC";
    Menu(0x50006, 1);
    ASSERT_NE(nullptr, Pages());
    EXPECT_EQ(Txt(2, 1), Title());
    EXPECT_EQ(L"A", Shown());
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(L"B", Shown());
    // Enter acts as OK.
    Command(Pages(), UI_EVENT_ENTER);
    EXPECT_EQ(L"C", Shown());
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(Txt(2, 3), Title());
    EXPECT_EQ(Txt(2, 2), Shown());
    EXPECT_TRUE(CMessagePagesWindow::IsClosingPageShown());
    EXPECT_EQ(0, panel->Count(0x50008));
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(1, panel->Count(0x50008));
    EXPECT_EQ(nullptr, Pages());
    EXPECT_NE(nullptr, panel->GetChildWindow(kTaskMenuLogin.nId));

    // The second time in the run the closing page is left out; the text pages again.
    Menu(0x50006, 1);
    ASSERT_NE(nullptr, Pages());
    EXPECT_EQ(L"A", Shown());
    Command(Pages(), CMessagePagesWindow::kOk);
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(L"C", Shown());
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(2, panel->Count(0x50008));
    EXPECT_EQ(nullptr, Pages());
}

TEST_F(MessagePagesWindowTest, WithoutServerTextTheClosingPageComesAtOnce)
{
    Menu(0x50006, 1);
    ASSERT_NE(nullptr, Pages());
    EXPECT_EQ(Txt(2, 2), Shown());
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(1, panel->Count(0x50008));
}

TEST_F(MessagePagesWindowTest, AnEmptyNoticeEndsThePagingAndTheReadReportFollows)
{
    source.notices = {L"first", L"", L"third"};
    Menu(0x50006, 0);
    ASSERT_NE(nullptr, Pages());
    EXPECT_EQ(Txt(2, 88), Title());
    EXPECT_EQ(L"first", Shown());
    EXPECT_EQ(0, source.readReports);
    Command(Pages(), CMessagePagesWindow::kOk);
    EXPECT_EQ(1, source.readReports);
    EXPECT_EQ(1, panel->Count(0x50016));
    EXPECT_EQ(nullptr, Pages());
}

TEST_F(MessagePagesWindowTest, WithoutNoticesTheWorldListOpensAtOnce)
{
    Menu(0x50006, 0);
    EXPECT_EQ(1, source.readReports);
    EXPECT_EQ(1, panel->Count(0x50016));
}

TEST_F(MessagePagesWindowTest, EscapeGoesBackToTheStartInsteadOfClosingAlone)
{
    source.notices = {L"first", L"second"};
    Menu(0x50006, 0);
    ASSERT_NE(nullptr, Pages());
    Command(Pages(), UI_EVENT_ESCAPE);
    EXPECT_EQ(1u, PostedToMenu(0x50004).size());
    EXPECT_TRUE(Pages()->IsVisible());
}

// The two page views keep their scroll bars where their windows put them once the windows are
// open: the message pages' 14 x 288 at (454, 8), the agreement's 14 x 416 at (674, 8).
TEST_F(MessagePagesWindowTest, ThePageViewsScrollBarsStandWhereTheirWindowsPutThem)
{
    source.notices = {L"first", L"second"};
    source.agreement = L"terms of the account";
    const struct {
        const char* window;
        int32_t command;
        int32_t id;
        float x, width, height;
    } cases[] = {
        {"message pages", 0x50006, kTaskMenuNotice.nId, 454.0f, 14.0f, 288.0f},
        {"agreement", 0x50010, kTaskMenuAgreement.nId, 674.0f, 14.0f, 416.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Menu(c.command, 0);
        ASSERT_NE(nullptr, panel->GetChildWindow(c.id));
        const CUITextView* view = c.id == kTaskMenuNotice.nId ? Pages()->GetView()
                                                              : Child<CAgreementWindow>(c.id)->GetView();
        ASSERT_NE(nullptr, view);
        const CUIScrollBar* bar = view->GetScrollBar();
        ASSERT_NE(nullptr, bar);
        EXPECT_EQ(c.x, bar->GetPosition().GetPixelX());
        EXPECT_EQ(8.0f, bar->GetPosition().GetPixelY());
        EXPECT_EQ(c.width, bar->GetSize().GetPixelX());
        EXPECT_EQ(c.height, bar->GetSize().GetPixelY());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
