/*
 * Builds the rows of the friend list and the panel around them, all at fixed positions. CreateItem
 * supplies the list control with rows that already have their four parts. The rows start without
 * content: the friend window writes their texts, colours and column visibility through the getters
 * and picks the button mode from the selected row. Part pointers stay null until the part is made,
 * which is why code using the panel tests them first.
 */
#include "Client/UI/Windows/Friend/FriendListPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <new>

namespace {

constexpr float kEntryWidth = 300.0f;
constexpr float kEntryHeight = 18.0f;
constexpr int kShowOfflineText = 796;   // text table 3
// Whisper, add and group; buttons C and D carry no caption of their own here.
constexpr int kButtonTexts[CFriendListPanel::BUTTON_COUNT] = {797, 798, 800, 0, 0, 0};
constexpr int kListSkin = 126;
constexpr int kSelectionSkin = 115;

// Null means the allocation failed and the parent got no new child; each caller has to test for
// it.
template <class T>
T* AddPart(CUIElement& parent)
{
    T* part = new (std::nothrow) T();
    if (part != nullptr)
        parent.AddChild(part);
    return part;
}

} // namespace

// ---------------------------------------------------------------- entry

bool CFriendListEntry::Create()
{
    m_pStatusImage = AddPart<CUIImage>(*this);
    m_pName = AddPart<CUILabel>(*this);
    m_pLevel = AddPart<CUILabel>(*this);
    m_pLocation = AddPart<CUILabel>(*this);
    if (!m_pStatusImage || !m_pName || !m_pLevel || !m_pLocation)
        return false;
    SetSize(CUIPoint(kEntryWidth, kEntryHeight));
    // The columns do not overlap: they span 2 to 16, 20 to 130, 134 to 164 and 168 to 298 of the
    // 300 wide row.
    m_pStatusImage->SetPosition(CUIPoint(2.0f, 2.0f));
    m_pStatusImage->SetSize(CUIPoint(14.0f, 14.0f));
    m_pName->SetPosition(CUIPoint(20.0f, 2.0f));
    m_pName->SetSize(CUIPoint(110.0f, 14.0f));
    m_pLevel->SetPosition(CUIPoint(134.0f, 2.0f));
    m_pLevel->SetSize(CUIPoint(30.0f, 14.0f));
    m_pLocation->SetPosition(CUIPoint(168.0f, 2.0f));
    m_pLocation->SetSize(CUIPoint(130.0f, 14.0f));
    for (CUIElement* part : {static_cast<CUIElement*>(m_pStatusImage), static_cast<CUIElement*>(m_pName),
                             static_cast<CUIElement*>(m_pLevel), static_cast<CUIElement*>(m_pLocation)}) {
        // The row takes the clicks.
        part->RemoveStyle(UI_STYLE_MOUSE_TARGET | UI_STYLE_TAB_STOP);
        part->Show();
    }
    return true;
}

// The id is kept even when its image cannot be set, so the getter reports what was asked for. A
// negative id or a failed lookup goes on to set an empty image with texture -1, which replaces
// whatever the row showed before.
void CFriendListEntry::SetStatusImageId(int32_t imageId)
{
    m_nStatusImageId = imageId;
    if (m_pStatusImage == nullptr)
        return;
    if (imageId >= 0 && m_pStatusImage->SetImageById(imageId, 14.0f, 14.0f))
        return;
    S_UI_IMAGE none = {};
    none.nTextureId = -1;
    m_pStatusImage->SetImage(none, 14.0f, 14.0f);
}

// A row that could not get all its parts is deleted and reported as null, so a half-built one does
// not reach the list.
CUIKeyedListItem* CFriendKeyedList::CreateItem()
{
    auto* entry = new (std::nothrow) CFriendListEntry();
    if (entry != nullptr && !entry->Create()) {
        delete entry;
        return nullptr;
    }
    return entry;
}

// ---------------------------------------------------------------- panel

CFriendListPanel::CFriendListPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

// Stops with false at the first part that cannot be made; buttons not reached by then stay null.
bool CFriendListPanel::Build()
{
    const CUIImageTable& table = g_UIImageTable;
    SetSize(CUIPoint(330.0f, 330.0f));

    m_pShowOffline = AddPart<CUICheckBox>(*this);
    m_pCount = AddPart<CUINumberLabel>(*this);
    m_pList = AddPart<CFriendKeyedList>(*this);
    if (!m_pShowOffline || !m_pCount || !m_pList || !m_pList->Create())
        return false;
    m_pShowOffline->SetCaption(GetText3(kShowOfflineText));
    m_pShowOffline->SetSize(CUIPoint(12.0f, 12.0f));
    m_pShowOffline->SetPosition(CUIPoint(8.0f, 6.0f));
    m_pShowOffline->Show();
    m_pCount->SetPosition(CUIPoint(280.0f, 6.0f));
    m_pCount->SetSize(CUIPoint(40.0f, 14.0f));
    m_pCount->Show();

    m_pList->SetPosition(CUIPoint(4.0f, 26.0f));
    m_pList->SetSize(CUIPoint(322.0f, 262.0f));
    m_pList->SetFrameSkin(table.GetFrameSkin(kListSkin));
    m_pList->SetSelectionFrame(table.GetFrameSkin(kSelectionSkin));
    m_pList->SetEntrySize(CUIPoint(kEntryWidth, kEntryHeight));
    m_pList->Show();

    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CUITextButton* button = AddPart<CUITextButton>(*this);
        if (button == nullptr)
            return false;
        m_apButtons[i] = button;
        button->SetCaption(kButtonTexts[i] != 0 ? GetText3(kButtonTexts[i]) : L"");
        button->SetSize(CUIPoint(52.0f, 22.0f));
        // Button 5 starts at 4 + 54 * 5 = 274 and ends at 326, just inside the 330 wide panel.
        button->SetPosition(CUIPoint(4.0f + 54.0f * static_cast<float>(i), 300.0f));
        if (i != BUTTON_SPARE)
            button->Show();
        else
            button->Hide();
    }
    return true;
}

// The add button is left alone in both modes because the window switches it separately through
// SetAddDisabled. Any other mode value changes nothing.
void CFriendListPanel::SetButtonStates(int disabled, int mode)
{
    auto set = [this](int i, bool off) {
        if (m_apButtons[i] != nullptr)
            m_apButtons[i]->SetDisabled(off);
    };
    if (mode == 0) {
        for (int i : {BUTTON_A, BUTTON_B, BUTTON_C, BUTTON_D})
            set(i, disabled != 0);
    } else if (mode == 1) {
        set(BUTTON_B, disabled != 0);
        set(BUTTON_C, disabled != 0);
        set(BUTTON_A, false);
        set(BUTTON_D, false);
    }
}
