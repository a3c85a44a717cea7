/*
 * Builds and runs a small dialog: one check box above a grouped, checkable list, with an OK and a
 * Cancel button. Build creates the children once and leaves the window hidden; Open then centres
 * it, checks every box and asks to be shown. A click on a list row reaches the list view as a
 * message and flips that row's box. OK is passed up to the parent window, while other messages go
 * to the base window. The choices live only in the check boxes themselves.
 */
#include "Client/UI/Windows/Options/OptionListWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <new>
#include <string>

namespace {

constexpr int kHeaderImage = 2109;
constexpr int kHelpText = 1413;   // text table 3
constexpr int kTopBoxText = 1421;         // text table 3
constexpr int kGroupTexts[3] = {595, 596, 597};   // text table 3
constexpr int kCaptionLists[3] = {574, 575, 576}; // text table 3
// SetStateSkins takes these in another order, so SetBoxLook picks each image by its index.
constexpr int kBoxImages[3] = {65, 67, 69};       // empty, marked, hover
constexpr float kEntryHeight = 20.0f;

// The entries in order: group 0 with captions 0..8, group 1 with 0..8 and 10, group 2 with 0..9.
struct S_LIST_ENTRY {
    int group;
    int caption;
};
// The groups hold 9, 10 and 10 entries, 29 in all. One entry more than kEntryCount fails to
// compile, but one fewer compiles and leaves a trailing {0, 0}, a second copy of the first entry.
constexpr S_LIST_ENTRY kListEntries[COptionListWindow::kEntryCount] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8},
    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 10},
    {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9},
};

S_UI_FRAME_SKIN ImageSkin(int image)
{
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    skin.SetPiece(4, image, 0);
    skin.UpdateBorders();
    return skin;
}

void SetBoxLook(CUICheckBox* pBox)
{
    const S_UI_FRAME_SKIN off = ImageSkin(kBoxImages[0]);
    pBox->SetStateSkins(off, ImageSkin(kBoxImages[2]), ImageSkin(kBoxImages[1]), off);
    pBox->SetSize(CUIPoint(12.0f, 12.0f));
}

} // namespace

// ---------------------------------------------------------------- entry

bool COptionListEntry::Create(const wchar_t* caption)
{
    m_pBox = new (std::nothrow) CUICheckBox();
    if (m_pBox == nullptr)
        return false;
    AddChild(m_pBox);
    m_pBox->SetCaption(caption != nullptr ? caption : L"");
    SetBoxLook(m_pBox);
    // With the 12-unit box this leaves 4 units above and below it in the 20-unit row.
    m_pBox->SetPosition(CUIPoint(4.0f, 4.0f));
    // The row takes the clicks, so a click anywhere on it toggles the box.
    m_pBox->RemoveStyle(UI_STYLE_MOUSE_TARGET | UI_STYLE_TAB_STOP);
    m_pBox->Show();
    return true;
}

// ---------------------------------------------------------------- list

CUIKeyedListItem* COptionListView::CreateItem()
{
    return new (std::nothrow) COptionListEntry();
}

int COptionListView::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The toggle comes before the base class sees the message. dynamic_cast gives null when
    // FindEntry returns null or another kind of item, and the click then changes no box.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kEntryClickEvent)
        if (auto* pEntry = dynamic_cast<COptionListEntry*>(FindEntry(static_cast<int32_t>(msg.anParam[0]))))
            if (CUICheckBox* pBox = pEntry->GetBox()) {
                pBox->SetChecked(!pBox->IsChecked());
                PlayUISound(kToggleSound, false);
            }
    return CUIKeyedList::HandleMessage(msg);
}

// ---------------------------------------------------------------- window

COptionListWindow::COptionListWindow() : CUIWindow(kTaskOptionList) {}

COptionListEntry* COptionListWindow::GetEntry(int i) const
{
    return i >= 0 && i < GetEntryCount() ? m_Entries[static_cast<size_t>(i)] : nullptr;
}

bool COptionListWindow::Build()
{
    const CUIImageTable& table = g_UIImageTable;
    SetHeaderImage(table.GetImage(kHeaderImage));
    SetHelpText(GetText3(kHelpText));
    SetOverlaySkin(table.GetFrameSkin(129));
    SetFrameSkin(table.GetFrameSkin(130));
    SetSize(CUIPoint(kWidth, kHeight));

    m_pTopBox = new (std::nothrow) CUICheckBox();
    if (m_pTopBox == nullptr)
        return false;
    AddChild(m_pTopBox);
    m_pTopBox->SetCaption(GetText3(kTopBoxText));
    SetBoxLook(m_pTopBox);
    m_pTopBox->SetPosition(CUIPoint(20.0f, 40.0f));
    m_pTopBox->SetChecked(true);
    m_pTopBox->Show();

    m_pList = new (std::nothrow) COptionListView();
    if (m_pList == nullptr)
        return false;
    AddChild(m_pList);
    if (!m_pList->Create())
        return false;
    m_pList->SetPosition(CUIPoint(14.0f, 69.0f));
    m_pList->SetSize(CUIPoint(310.0f, 250.0f));
    m_pList->SetFrameSkin(table.GetFrameSkin(126));
    m_pList->SetSelectionFrame(table.GetFrameSkin(115));
    m_pList->SetEntrySize(CUIPoint(280.0f, kEntryHeight));
    // A group's name is its text; the list groups by name, so texts that are missing or alike
    // get the group's number to keep the three groups apart.
    std::wstring groups[3];
    for (int g = 0; g < 3; ++g)
        groups[g] = GetText3(kGroupTexts[g]);
    // Two names are alike when neither sorts before the other, case ignored. Names change in place
    // as the loop runs: "Abc", "abc", "Xyz" becomes "Abc 1", "abc", "Xyz", since the second name
    // no longer meets its twin, and three empty names become " 1", " 2" and " 3".
    for (int g = 0; g < 3; ++g) {
        bool alike = groups[g].empty();
        for (int h = 0; h < 3; ++h)
            alike = alike || (h != g && !S_CASELESS_LESS()(groups[g], groups[h]) && !S_CASELESS_LESS()(groups[h], groups[g]));
        if (alike)
            groups[g] = GetText3(kGroupTexts[g]) + std::wstring(L" ") + std::to_wstring(g + 1);
    }
    for (int i = 0; i < kEntryCount; ++i) {
        const S_LIST_ENTRY& e = kListEntries[i];
        // The cast relies on CreateItem making only COptionListEntry rows. Entry i is added with
        // number i and stored at index i of m_Entries, so GetEntry and kListEntries share one
        // numbering.
        auto* pEntry = static_cast<COptionListEntry*>(m_pList->AddEntry(groups[e.group].c_str(), i, e.group, 1));
        if (pEntry == nullptr || !pEntry->Create(GetListText3(kCaptionLists[e.group], e.caption)))
            return false;
        pEntry->Show();
        m_Entries.push_back(pEntry);
    }
    m_pList->ExpandAll();
    m_pList->Show();

    // Cancel sends UI_EVENT_HIDE, which is left to the base class; OK sends kOkCommand, which
    // HandleMessage passes to the parent.
    const struct {
        int text;
        float x;
        int32_t command;
    } buttons[2] = {{0, 70.0f, kOkCommand}, {1, 170.0f, UI_EVENT_HIDE}};
    for (const auto& b : buttons) {
        CUITextButton* pButton = new (std::nothrow) CUITextButton();
        if (pButton == nullptr)
            return false;
        AddChild(pButton);
        pButton->SetCaption(GetText1(b.text));
        pButton->SetSize(CUIPoint(96.0f, 24.0f));
        pButton->SetPosition(CUIPoint(b.x, 329.0f));
        pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, b.command);
        AddToTabOrder(pButton);
        pButton->Show();
    }
    CUIWindow::Hide();
    return true;
}

void COptionListWindow::Open()
{
    const IUIServices& s = GetUIServices();
    // Worked out at each opening, so a changed screen size is followed: 1024 x 768 gives the
    // anchor (512, 384), and the two 0.5 values align the window's middle to it.
    SetPositionAligned(CUIPoint(0.5f * float(s.GetScreenWidth()), 0.5f * float(s.GetScreenHeight())), 0.5f, 0.5f);
    if (m_pTopBox != nullptr)
        m_pTopBox->SetChecked(true);
    for (COptionListEntry* pEntry : m_Entries)
        if (pEntry->GetBox() != nullptr)
            pEntry->GetBox()->SetChecked(true);
    RequestShow();
    PrintMenuRect("option-list", this);
}

int COptionListWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // OK goes to the option window that holds the list.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kOkCommand && GetParent() != nullptr)
        return GetParent()->HandleMessage(msg);
    // An OK without a parent ends up here too.
    return CUIWindow::HandleMessage(msg);
}
