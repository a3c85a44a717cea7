/*
 * Pages through a list of texts, one per OK, and tells the main-menu panel when the list is used
 * up. The lists belong to the source file and not to the window, so a new window empties them and
 * two windows could not page side by side. Build chooses the list by mode and fills it, and Show
 * presses OK on the window's behalf to bring up the first page. The closing-page flag is kept
 * apart from the lists and outlives each window.
 */
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <new>

namespace {

constexpr int kServerTitle = 1;
constexpr int kClosingText = 2;
constexpr int kClosingTitle = 3;
constexpr int kNoticeTitle = 88;
constexpr int kOkCaption = 272;

// The pages of one run of the window. The server pages point into a copy of the login server's
// text, so the application's own text stays whole and can be paged again on a later login.
struct S_PAGE_LISTS {
    std::vector<char> ServerText;
    // These point into ServerText, so that buffer must not be changed in length or reassigned once
    // the pages are cut.
    std::vector<const char*> ServerPages;
    std::vector<std::wstring> Notices;
    // Both indices name the next page to show. They advance only while below the list's size, so
    // they never pass its end.
    size_t nNextServer = 0;
    size_t nNextNotice = 0;

    void Clear()
    {
        ServerText.clear();
        ServerPages.clear();
        Notices.clear();
        nNextServer = nNextNotice = 0;
    }
};

S_PAGE_LISTS s_Pages;
bool g_bClosingPageShown = false;

bool IsContinuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// Continuation bytes a lead byte announces: 3 for 0xF0..0xF4, 2 for the other bytes from 0xE0,
// 1 from 0xC0.
int TrailOf(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return lead >= 0xE0 ? 2 : 1;
}

} // namespace

CMessagePagesWindow::CMessagePagesWindow() : CUIWindow(kTaskMenuNotice)
{
    s_Pages.Clear();
}

bool CMessagePagesWindow::IsClosingPageShown()
{
    return g_bClosingPageShown;
}

void CMessagePagesWindow::ResetClosingPage()
{
    g_bClosingPageShown = false;
}

size_t CMessagePagesWindow::GetPagesLeft() const
{
    // The unsigned subtraction cannot wrap, because an index stops at its list's size.
    if (m_nMode != 0)
        return s_Pages.ServerPages.size() - s_Pages.nNextServer;
    return s_Pages.Notices.size() - s_Pages.nNextNotice;
}

// Example: "ab^p\r\ncd" has its '^' at index 2. That byte becomes the terminator of page "ab", the
// scan jumps to 4, skips CR and LF, and page "cd" starts at 6.
void CMessagePagesWindow::CutPages(char* text, size_t size, std::vector<const char*>& pages)
{
    if (text == nullptr || size == 0)
        return;
    const size_t limit = size - 1;
    text[limit] = 0;
    size_t start = 0;
    size_t i = 0;
    while (i < limit && text[i] != 0) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0xC0) {
            // Only real continuation bytes are skipped, so a cut-short character cannot carry
            // the scan over the terminator.
            ++i;
            // Example: 0xE3 announces two bytes, but if "^p" follows directly, '^' is no
            // continuation byte. The loop ends at once and the marker still cuts.
            for (int n = TrailOf(b); n > 0 && i < limit && IsContinuation(static_cast<unsigned char>(text[i])); --n)
                ++i;
            continue;
        }
        if (b == '^' && i + 1 < limit && text[i + 1] == 'p') {
            text[i] = 0;
            // When a marker opens the text or follows another one, i equals start and no page is
            // added.
            if (i > start)
                pages.push_back(text + start);
            // The test above had i + 1 below limit, so i is at most limit after this step and the
            // final terminator stays inside the buffer.
            i += 2;
            if (i < limit && text[i] == '\r')
                ++i;
            if (i < limit && text[i] == '\n')
                ++i;
            start = i;
            continue;
        }
        ++i;
    }
    text[i] = 0;
    if (i > start)
        pages.push_back(text + start);
}

bool CMessagePagesWindow::Build(TaskPayloadWord mode)
{
    using namespace pregame;
    const CUIImageTable& table = g_UIImageTable;
    SetOverlaySkin(table.GetFrameSkin(kPageSkin));
    m_pTitleLine = AddHeaderStrip(this, 472.0f, 22.0f, 14.0f, L"");
    if (m_pTitleLine == nullptr)
        return false;

    // The view is the bar's 288 plus both margins, less 1; the bar reaches one pixel past them.
    m_pView = AddPageView(this, 16.0f, 48.0f, 472.0f, 303.0f, 454.0f, 288.0f);
    if (m_pView == nullptr)
        return false;
    m_pOk = AddButton(this, Text1(kOkCaption), 204.0f, 364.0f, 96.0f, 24.0f, kOk);
    if (m_pOk == nullptr)
        return false;
    // The OK button comes first in the tab order, then the text view.
    AddToTabOrder(m_pView);

    SetSize(CUIPoint(504.0f, 400.0f));
    CentreOnScreen(this);
    // The mode must be set before Fill, which picks its list by it.
    m_nMode = mode;
    m_pTitleLine->SetText(Text2(mode != 0 ? kServerTitle : kNoticeTitle));
    Fill();
    // Set last: until then HandleMessage swallows OK and Enter, so paging cannot reach controls
    // that were not made.
    m_bBuilt = true;
    return true;
}

void CMessagePagesWindow::Fill()
{
    IPreGameSource& source = GetPreGameSource();
    if (m_nMode != 0) {
        const char* text = source.GetLoginServerText();
        if (text == nullptr || text[0] == 0)
            return;
        // The length is bounded in case the source's text has no terminator. The zero added below
        // makes size - 1 equal to this length, so CutPages, which overwrites the last byte, loses
        // no text.
        const size_t length = strnlen(text, IPreGameSource::kLoginTextBytes);
        s_Pages.ServerText.assign(text, text + length);
        s_Pages.ServerText.push_back(0);
        CutPages(s_Pages.ServerText.data(), s_Pages.ServerText.size(), s_Pages.ServerPages);
        return;
    }
    const int count = source.GetNoticeCount();
    for (int i = 0; i < count; ++i) {
        const wchar_t* text = source.GetNoticeText(i);
        // A wstring cannot be built from a null pointer, so a missing notice becomes an empty
        // entry.
        s_Pages.Notices.emplace_back(text != nullptr ? text : L"");
    }
}

void CMessagePagesWindow::Show()
{
    CUIWindow::Show();
    PrintMenuRect("notice-ok", m_pOk);
    // The first page takes the same path as the later ones. Each call of Show therefore uses up
    // one page.
    SendSelf(kOk);
}

void CMessagePagesWindow::NextServerPage()
{
    if (s_Pages.nNextServer < s_Pages.ServerPages.size()) {
        const char* page = s_Pages.ServerPages[s_Pages.nNextServer++];
        if (page[0] != 0) {
            // The buffer is shared UI scratch space, so the text is handed to the view at once.
            // The last cell is zeroed in case a long page fills the buffer.
            Utf8ToUtf16(g_awcUIText, int(UI_TEXT_CAPACITY), page, -1);
            g_awcUIText[UI_TEXT_CAPACITY - 1] = 0;
            m_pView->SetText(g_awcUIText);
            m_pView->ScrollToLine(0);
            return;
        }
    }
    // With two pages and the flag still clear, Show brings page 1, then OK brings page 2, the
    // closing page and at last the login command. If the closing page was shown before, the OK
    // after page 2 sends the command directly.
    if (g_bClosingPageShown) {
        pregame::SendToMenu(kLoginCommand);
        return;
    }
    m_pTitleLine->SetText(pregame::Text2(kClosingTitle));
    m_pView->SetText(pregame::Text2(kClosingText));
    m_pView->ScrollToLine(0);
    g_bClosingPageShown = true;
}

void CMessagePagesWindow::NextNotice()
{
    if (s_Pages.nNextNotice < s_Pages.Notices.size()) {
        const std::wstring& text = s_Pages.Notices[s_Pages.nNextNotice++];
        if (!text.empty()) {
            m_pView->SetText(text.c_str());
            m_pView->ScrollToLine(0);
            return;
        }
    }
    // Also reached at once when there are no notices, so the view then stays empty and the flow
    // moves on to the world list.
    GetPreGameSource().StartNoticeReadReport();
    pregame::SendToMenu(kWorldListCommand);
}

int CMessagePagesWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case UI_EVENT_ENTER:
    case kOk:
        if (!m_bBuilt)
            return 1;
        if (m_nMode != 0)
            NextServerPage();
        else
            NextNotice();
        return 1;
    case UI_EVENT_ESCAPE:
        // Closing the window alone would leave the panel waiting for it: Escape goes back to
        // the start as the panel's reset does.
        pregame::PostToMenu(kBackCommand);
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
