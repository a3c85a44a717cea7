/*
 * Runs nine choice pages from one table. Build makes every page and leaves it hidden, ShowPage
 * fits the window to one table row and swaps the visible page, and HandleMessage turns the choice
 * and cancel commands into a report to the make panel. Build has to come before ShowPage, since it
 * creates the pages and stores the two positions the window is placed by. The number of the page
 * last opened is kept and travels with each report next to the chosen entry.
 */
#include "Client/UI/Windows/CharacterMake/LookChoiceWindow.h"

#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/ChoiceGridPage.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"

#include <cmath>
#include <new>

namespace {

constexpr int32_t kOkText = 0;        // table 1
constexpr int32_t kCancelText = 428;  // table 1
constexpr float kButtonWidth = 68.0f;
constexpr float kButtonHeight = 24.0f;
constexpr float kPageX = 14.0f;
constexpr float kPageY = 40.0f;
// The variant and preset characters the preview task prepares.
constexpr int32_t kFirstVariantActor = 4096;

enum EPageKind : int32_t { PAGE_MODELS, PAGE_MODEL_BUTTONS, PAGE_SWATCHES, PAGE_VOICES };

struct S_PAGE_ROW {
    int32_t kind;
    int32_t count;
    int32_t firstId;
    float width;
    float height;
    int headerImage;
};

// The row index is the page number that ShowPage takes and Report sends, so reordering the rows
// changes what the make panel receives. Count and firstId go to the page's Build; width and height
// size the whole window, and the buttons are placed from them.
const S_PAGE_ROW kPages[CLookChoiceWindow::kPageCount] = {
    {PAGE_MODELS, 8, kFirstVariantActor, 458.0f, 446.0f, 1805},
    {PAGE_MODEL_BUTTONS, 18, kFirstVariantActor, 382.0f, 358.0f, 1804},
    {PAGE_MODEL_BUTTONS, 8, kFirstVariantActor, 382.0f, 358.0f, 1803},
    {PAGE_MODEL_BUTTONS, 8, kFirstVariantActor, 382.0f, 358.0f, 2108},
    {PAGE_SWATCHES, 12, 1656, 248.0f, 238.0f, 1806},
    {PAGE_SWATCHES, 8, 1648, 248.0f, 238.0f, 1808},
    {PAGE_SWATCHES, 10, 1668, 248.0f, 238.0f, 1807},
    {PAGE_SWATCHES, 8, 1640, 248.0f, 238.0f, 1811},
    {PAGE_VOICES, 8, 1632, 274.0f, 196.0f, 1809},
};

// Any kind without a case of its own becomes a voice page. The result is null when memory runs
// out, which Build checks.
CChoiceGridPage* MakePage(int32_t kind, int32_t id)
{
    switch (kind) {
    case PAGE_MODELS: return new (std::nothrow) CModelGridPage(id);
    case PAGE_MODEL_BUTTONS: return new (std::nothrow) CModelButtonPage(id);
    case PAGE_SWATCHES: return new (std::nothrow) CSwatchGridPage(id);
    default: return new (std::nothrow) CVoiceIconPage(id);
    }
}

} // namespace

CLookChoiceWindow::CLookChoiceWindow() : CUIWindow(kTaskLookChoice)
{
    AddStyle(UI_STYLE_NO_HISTORY);
}

CChoiceGridPage* CLookChoiceWindow::GetPage(int32_t page) const
{
    return page >= 0 && page < kPageCount ? m_apPages[page] : nullptr;
}

bool CLookChoiceWindow::Build(const CUIPoint& menuPosition, const CUIPoint& cardPosition)
{
    m_MenuPosition = menuPosition;
    m_CardPosition = cardPosition;
    pregame::DressWindow(this, kPages[0].headerImage);
    for (int32_t i = 0; i < kPageCount; ++i) {
        CChoiceGridPage* page = MakePage(kPages[i].kind, kTaskLookChoiceFirstPage.nId + i);
        if (page == nullptr)
            return false;
        // The page joins the window before its own Build runs, so a page whose Build fails is
        // already a child and already stored in the array.
        AddChild(page);
        m_apPages[i] = page;
        if (!page->Build(kPages[i].count, kPages[i].firstId))
            return false;
        page->SetPosition(CUIPoint(kPageX, kPageY));
        page->Hide();
    }
    m_pOk = pregame::AddButton(this, pregame::Text1(kOkText), 0.0f, 0.0f, kButtonWidth, kButtonHeight, MAKE_CMD_CHOICE, 1);
    if (m_pOk == nullptr)
        return false;
    m_pCancel = pregame::AddButton(this, pregame::Text1(kCancelText), 0.0f, 0.0f, kButtonWidth, kButtonHeight,
                                   MAKE_CMD_CHOICE_CANCEL);
    return m_pCancel != nullptr;
}

void CLookChoiceWindow::ShowPage(int32_t page, int32_t entry)
{
    if (page < 0 || page >= kPageCount)
        return;
    const S_PAGE_ROW& row = kPages[page];
    SetSize(CUIPoint(row.width, row.height));
    SetHeaderImage(g_UIImageTable.GetImage(row.headerImage));
    // Both buttons hang from the lower right corner of the page's size. At width 458 OK spans x
    // 299 to 367 and Cancel 371 to 439, which leaves a gap of 4 between them.
    if (m_pOk != nullptr)
        m_pOk->SetPosition(CUIPoint(row.width - 159.0f, row.height - 36.0f));
    if (m_pCancel != nullptr)
        m_pCancel->SetPosition(CUIPoint(row.width - 87.0f, row.height - 36.0f));
    const float screenWidth = static_cast<float>(GetUIServices().GetScreenWidth());
    const float cardX = m_CardPosition.GetPixelX();
    // On screens wider than 800 the window is centred between the card view and the menu,
    // otherwise between the left screen edge and the card view. With the card at 301, the menu at
    // 900 and a width of 458, the middle is 600.5 and the window starts at 371 after the floor,
    // which keeps it on a whole pixel.
    const float middle = screenWidth > 800.0f ? (cardX + m_MenuPosition.GetPixelX()) / 2.0f : cardX / 2.0f;
    SetPosition(CUIPoint(std::floor(middle - row.width / 2.0f), m_MenuPosition.GetPixelY()));

    // On the first call the page number is still -1, so GetPage gives null and nothing is hidden.
    if (CChoiceGridPage* previous = GetPage(m_nPage))
        previous->Hide();
    m_nPage = page;
    CChoiceGridPage* shown = m_apPages[page];
    if (shown == nullptr)
        return;
    if (entry >= 0)
        shown->SelectEntry(entry);
    // Remembered so that Cancel can report the entry the page was opened with, whatever cells were
    // clicked since.
    shown->SetInitialSelection(entry);
    shown->Show();
}

void CLookChoiceWindow::Report(int32_t entry, int32_t close)
{
    S_TASK_MESSAGE msg(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_CHOICE, m_nPage, entry, close);
    SendTaskMessage(msg);
    if (close != 0)
        Hide();
}

int CLookChoiceWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        CChoiceGridPage* page = GetPage(m_nPage);
        switch (msg.nSubId) {
        case MAKE_CMD_CHOICE:
            if (page != nullptr) {
                const int32_t selected = page->GetSelectedEntry();
                // With no cell selected, entry 0 is reported. The first message parameter decides
                // about closing: zero applies the entry and leaves the window open, any other
                // value also hides it.
                Report(selected >= 0 ? selected : 0, static_cast<int32_t>(msg.anParam[0]));
            }
            return 1;
        case MAKE_CMD_CHOICE_CANCEL:
            if (page != nullptr)
                Report(page->GetInitialSelection(), 1);
            return 1;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}
