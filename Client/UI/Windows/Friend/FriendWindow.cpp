/*
 * Builds the friend window with its panels and dialogs, and copies the friend list source into the
 * grouped list. Build creates everything once, and afterwards the parts are shown and hidden
 * rather than recreated. Group names act as the keys of the list's headers and friend ids as the
 * keys of its rows, so a renamed group has to be removed under its old name. RebuildList refills
 * all named groups, while UpdateEntry and the remove methods touch single rows. Changes to the
 * rows end in UpdateButtons, since the buttons depend on the selected row and on whether it is
 * shown as online.
 */
#include "Client/UI/Windows/Friend/FriendWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/Friend/FriendGroupEditPanel.h"
#include "Client/UI/Windows/Friend/FriendListPanel.h"
#include "Client/UI/Windows/Friend/FriendListSource.h"

#include <new>
#include <string>

namespace {

constexpr int kTextRequest = 799;       // text table 3
constexpr int kTextAddedInfo = 801;
constexpr int kTextAddedMessage = 802;
constexpr int kTextLevelNone = 519;
constexpr int kTextLocationNamed = 536;
constexpr int kTextLocationCode = 339;
constexpr int kTitleText = 754;
constexpr int kGroupNameUnits = 8;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;
constexpr uint32_t kOfflineColour = 0xFF808080u;
constexpr uint32_t kOnlineColour = 0xFFFFFFFFu;

// Sub-window ids: the window's own id plus one of these, above every window id.
constexpr int32_t kListPanelBit = 0x100000;
// These values are numbers in one field, not independent flags: 0x300000 contains the bits of both
// 0x100000 and 0x200000. Telling sub-windows apart needs a comparison of the whole field, not a
// test of one bit.
constexpr int32_t kGroupChoiceBit = 0x200000;
constexpr int32_t kGroupEditBit = 0x300000;
constexpr int32_t kNameInputBit = 0x400000;
constexpr int32_t kRequestDialogBit = 0x500000;
constexpr int32_t kRemovalDialogBit = 0x600000;
constexpr int32_t kInfoDialogBit = 0x700000;

// Column visibility by layout mode: status image, name, level, location.
constexpr bool kColumns[2][4] = {{true, true, true, true}, {true, true, false, false}};

// Statuses 0 and 1 share an image. A value outside 0 to 4 gives -1, which SetStatusImageId turns
// into an empty image.
int StatusImage(int32_t status)
{
    switch (status) {
    case 0:
    case 1: return 1063;
    case 2: return 1064;
    case 3: return 1065;
    case 4: return 1066;
    default: return -1;
    }
}

// Used for group names and friend names alike, so a friend name of twelve characters is shown as
// its first eight. Null gives an empty string.
std::wstring CutName(const wchar_t* name)
{
    std::wstring cut;
    for (int i = 0; name && i < kGroupNameUnits && name[i] != 0; ++i)
        cut.push_back(name[i]);
    return cut;
}

// The result is also the key under which the list finds a header, so code that adds, finds or
// removes a group should take the name from here. Empty means the group has no name.
std::wstring GroupName(int group)
{
    wchar_t name[IFriendListSource::kGroupNameUnits] = {};
    GetFriendListSource().GetGroupName(group, name);
    return CutName(name);
}

void SetShown(CUIElement* part, bool shown)
{
    if (part == nullptr)
        return;
    if (shown)
        part->Show();
    else
        part->Hide();
}

// The upper 12 bits are the map and the lower 14 the spot; bits 14 to 19 are ignored. For example
// 0x00A00005 gives map 10 and spot 5. The shift is done unsigned so that a code with its top bit
// set does not become a negative map number. Without a map name the number itself is printed.
void FillLocation(CUILabel& label, int32_t code)
{
    wchar_t text[UI_TEXT_CAPACITY];
    const int32_t map = static_cast<int32_t>(static_cast<uint32_t>(code) >> 20);
    const int32_t spot = code & 0x3FFF;
    wchar_t name[UI_TEXT_CAPACITY] = {};
    if (GetFriendListSource().GetMapName(map, name, UI_TEXT_CAPACITY)) {
        FormatText(text, GetText3(kTextLocationNamed), name, spot);
    } else {
        FormatText(text, GetText3(kTextLocationCode), map, spot);
    }
    label.SetText(text);
}

// Visibility is set from the layout first and then only narrowed for offline friends. The online
// branches write texts but do not call Show, so in the compact layout level and location stay
// hidden although they are filled. A mode other than 1 gets the full layout.
void FillEntry(CFriendListEntry& entry, const S_FRIEND_VIEW& view, int mode)
{
    const bool* columns = kColumns[mode == 1 ? 1 : 0];
    CUIElement* parts[4] = {entry.GetStatusImage(), entry.GetName(), entry.GetLevel(), entry.GetLocation()};
    for (int i = 0; i < 4; ++i)
        SetShown(parts[i], columns[i]);
    const bool online = view.nOnline != 0;

    // The status image stands for "shown as online": an online friend's status value that has no
    // image leaves the part visible but empty.
    entry.SetStatusImageId(online ? StatusImage(view.nStatus) : -1);
    if (!online)
        SetShown(entry.GetStatusImage(), false);
    if (CUILabel* name = entry.GetName()) {
        name->SetText(CutName(view.szName).c_str());
        name->SetTextColour(CColor32::FromArgb(online ? kOnlineColour : kOfflineColour));
    }
    if (CUILabel* level = entry.GetLevel()) {
        if (!online) {
            level->Hide();
        } else {
            wchar_t text[UI_TEXT_CAPACITY];
            // Level 0 is shown as a fixed text instead of the digit.
            if (view.nLevel == 0)
                FormatText(text, GetText3(kTextLevelNone));
            else
                FormatText(text, L"%d", view.nLevel);
            level->SetText(text);
        }
    }
    if (CUILabel* location = entry.GetLocation()) {
        if (!online)
            location->Hide();
        else
            FillLocation(*location, view.nLocation);
    }
}

// The new sub-window takes the owner's class code and becomes its child at once. Null means the
// allocation failed.
template <class T>
T* AddSub(CUIWindow& owner, int32_t id)
{
    T* sub = new (std::nothrow) T(owner.GetClassCode(), id);
    if (sub != nullptr)
        owner.AddChild(sub);
    return sub;
}

CUIMessageBox* AddDialog(CUIWindow& owner, int32_t id)
{
    S_UI_MESSAGE_BOX_DESC desc;
    const std::wstring ok = GetText1(272);
    // The array holds a pointer into ok, so ok is a named string whose buffer lasts until the box
    // is built, not a temporary.
    const wchar_t* texts[1] = {ok.c_str()};
    desc.Init(&owner, nullptr, L" ", 1, texts);
    auto* box = new (std::nothrow) CUIMessageBox(owner.GetClassCode(), id, desc);
    if (box == nullptr)
        return nullptr;
    owner.AddChild(box);
    // Built now and hidden, so that showing a request later only takes a new message and Show.
    box->BuildForShow(false, false);
    box->Hide();
    return box;
}

} // namespace

CFriendWindow::CFriendWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

// Each part is allocated without exceptions and tested, so a missing one leaves its pointer null
// and the rest is still built. The methods below rely on this and test the pointers they use.
void CFriendWindow::Build()
{
    // The sheet's list-window frame, as the other list windows have it.
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetTitle(GetText3(kTitleText));
    SetSize(CUIPoint(340.0f, 370.0f));
    const int32_t id = GetId();

    m_pListPanel = AddSub<CFriendListPanel>(*this, id | kListPanelBit);
    if (m_pListPanel != nullptr) {
        m_pListPanel->Build();
        m_pListPanel->SetPosition(CUIPoint(5.0f, 30.0f));
        m_pListPanel->Show();
    }

    m_pGroupChoicePanel = AddSub<CUIWindow>(*this, id | kGroupChoiceBit);
    if (m_pGroupChoicePanel != nullptr) {
        m_pGroupChoicePanel->SetSize(CUIPoint(160.0f, 40.0f));
        m_pGroupChoice = new (std::nothrow) CUIComboBox();
        if (m_pGroupChoice != nullptr) {
            m_pGroupChoicePanel->AddChild(m_pGroupChoice);
            m_pGroupChoice->Create();
            m_pGroupChoice->SetPosition(CUIPoint(8.0f, 8.0f));
            m_pGroupChoice->SetSize(CUIPoint(140.0f, 20.0f));
            m_pGroupChoice->Show();
        }
        m_pGroupChoicePanel->Hide();
    }

    m_pGroupEditPanel = AddSub<CFriendGroupEditPanel>(*this, id | kGroupEditBit);
    if (m_pGroupEditPanel != nullptr) {
        m_pGroupEditPanel->Build();
        m_pGroupEditPanel->Hide();
    }

    m_pNameInputPanel = AddSub<CUIWindow>(*this, id | kNameInputBit);
    if (m_pNameInputPanel != nullptr) {
        m_pNameInputPanel->SetSize(CUIPoint(180.0f, 40.0f));
        m_pNameInput = new (std::nothrow) CUIEditBox();
        if (m_pNameInput != nullptr) {
            m_pNameInputPanel->AddChild(m_pNameInput);
            // The limit comes to 25 - 4 = 21 units.
            m_pNameInput->Create(S_FRIEND_VIEW::kNameUnits - 4);
            m_pNameInput->SetPosition(CUIPoint(8.0f, 8.0f));
            m_pNameInput->SetSize(CUIPoint(160.0f, 20.0f));
            m_pNameInput->Show();
        }
        m_pNameInputPanel->Hide();
    }

    m_pRequestDialog = AddDialog(*this, id | kRequestDialogBit);
    m_pInfoDialog = AddDialog(*this, id | kInfoDialogBit);
    m_pRemovalDialog = AddDialog(*this, id | kRemovalDialogBit);
    // Comes last because it writes into the combo box created above.
    FillGroupChoices();
}

// Returns 1 when the panel was switched and 0 when there is none.
int CFriendWindow::ToggleList()
{
    if (m_pListPanel == nullptr)
        return 0;
    // Hidden rather than closed: a closed window is destroyed, and the panel comes back.
    if (m_pListPanel->IsVisible())
        m_pListPanel->Hide();
    else
        m_pListPanel->Show();
    return 1;
}

void CFriendWindow::ShowRequest(const wchar_t* name)
{
    if (m_pRequestDialog == nullptr)
        return;
    wchar_t text[UI_TEXT_CAPACITY];
    FormatText(text, GetText3(kTextRequest), name ? name : L"");
    m_pRequestDialog->SetMessage(text);
    m_pRequestDialog->Show();
}

// One buffer serves both texts: text 802 has to be handed to ShowInfo before text 801 overwrites
// it and becomes the info dialog's message. Without the dialog the first text still goes out.
void CFriendWindow::ShowAdded(const wchar_t* name)
{
    wchar_t text[UI_TEXT_CAPACITY];
    FormatText(text, GetText3(kTextAddedMessage), name ? name : L"");
    ShowInfo(text, 1, false);
    if (m_pInfoDialog == nullptr)
        return;
    FormatText(text, GetText3(kTextAddedInfo), name ? name : L"");
    m_pInfoDialog->SetMessage(text);
}

// The number is the source's total, not a count of rows, so hiding offline friends does not lower
// it.
void CFriendWindow::UpdateCount()
{
    if (m_pListPanel != nullptr && m_pListPanel->GetCount() != nullptr)
        m_pListPanel->GetCount()->SetValue(GetFriendListSource().GetTotal());
}

bool CFriendWindow::IsShowingOffline() const
{
    return m_pListPanel != nullptr && m_pListPanel->GetShowOffline() != nullptr &&
           m_pListPanel->GetShowOffline()->IsChecked();
}

// The key is the friend id the row was added with; 0 stands for no selection or no list.
int32_t CFriendWindow::GetSelectedKey() const
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return 0;
    const CUIKeyedListItem* entry = m_pListPanel->GetList()->GetSelectedEntry();
    return entry != nullptr ? entry->GetKey() : 0;
}

// Null when the input box could not be made, so the caller has to test the result.
const wchar_t* CFriendWindow::GetInputText() const
{
    return m_pNameInput != nullptr ? m_pNameInput->GetEditText() : nullptr;
}

// Reads the state back from the row instead of asking the source: FillEntry hides the status image
// of an offline friend, so a visible image means the row was last filled as online. Changing that
// visibility elsewhere would change which buttons are enabled.
bool CFriendWindow::IsSelectedDizizo() const
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return false;
    const auto* entry = dynamic_cast<const CFriendListEntry*>(m_pListPanel->GetList()->GetSelectedEntry());
    return entry != nullptr && entry->GetStatusImage() != nullptr && entry->GetStatusImage()->IsVisible();
}

void CFriendWindow::SetAddDisabled(int flag)
{
    if (m_pListPanel != nullptr)
        if (CUITextButton* add = m_pListPanel->GetButton(CFriendListPanel::BUTTON_ADD))
            add->SetDisabled(flag != 0);
}

// Without a selection A, B, C and D are all disabled, and with a row shown as online all four are
// enabled. For an offline row only B and C are disabled. It has to run after each change of the
// selection or of the selected row's status image.
void CFriendWindow::UpdateButtons()
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return;
    if (m_pListPanel->GetList()->GetSelectedEntry() == nullptr)
        m_pListPanel->SetButtonStates(1, 0);
    else if (IsSelectedDizizo())
        m_pListPanel->SetButtonStates(0, 0);
    else
        m_pListPanel->SetButtonStates(1, 1);
}

void CFriendWindow::CloseDialog(CUIElement* dialog)
{
    if (dialog == nullptr)
        return;
    // The window keeps its panels and dialogs for the next time: they are hidden, not destroyed.
    if (dialog->IsVisible())
        dialog->Hide();
    // The search starts at the dialog's parent and stops at the nearest friend window; a dialog
    // outside one is just hidden.
    for (CTaskNode* node = dialog->GetParent(); node != nullptr; node = node->GetParent())
        if (auto* window = dynamic_cast<CFriendWindow*>(node)) {
            window->UpdateButtons();
            return;
        }
}

// Replaces the headers group by group under their current names. A header still listed under a
// former name is not found here, so RemoveGroups has to clear it beforehand.
void CFriendWindow::RebuildList()
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return;
    CFriendKeyedList& list = *m_pListPanel->GetList();
    IFriendListSource& source = GetFriendListSource();
    const int mode = m_pListPanel->m_nLayoutMode;
    const bool showOffline = IsShowingOffline();
    S_KEYED_GROUP* first = nullptr;
    for (int g = 0; g < IFriendListSource::kGroupCount; ++g) {
        const std::wstring name = GroupName(g);
        // A group without a name has no header to go under: it is left out, and the groups after
        // it are still listed.
        if (name.empty())
            continue;
        // A header listed before gets back its expanded state; a new one stays as it is made
        // (collapsed), and no check notification goes out for it.
        bool remembered = false;
        bool expanded = false;
        if (S_KEYED_GROUP* old = list.FindGroup(name.c_str())) {
            remembered = true;
            // The state has to be read before RemoveGroup, because the old header must not be used
            // afterwards.
            expanded = old->pHeader != nullptr && old->pHeader->IsChecked();
            list.RemoveGroup(name.c_str(), false);
        }
        S_KEYED_GROUP* header = list.AddGroup(name.c_str(), g);
        if (header == nullptr)
            continue;
        if (remembered && header->pHeader != nullptr)
            header->pHeader->SetChecked(expanded);
        if (first == nullptr)
            first = header;
        const int count = source.GetGroupCount(g);
        for (int i = 0; i < count; ++i) {
            S_FRIEND_VIEW view;
            // An entry the source cannot deliver is skipped like a hidden offline friend, and the
            // loop goes on with the next index.
            if (!source.GetGroupEntry(g, i, view) || (!showOffline && view.nOnline == 0))
                continue;
            // The friend id becomes the row's key, which is what GetSelectedKey returns and
            // RemoveEntry expects.
            auto* entry = dynamic_cast<CFriendListEntry*>(list.AddEntry(name.c_str(), view.nId, g, 1));
            if (entry != nullptr) {
                FillEntry(*entry, view, mode);
                entry->Show();
            }
        }
    }
    // Focus goes to the first header that was listed, which is not always group 0; with no named
    // group there is nothing to focus.
    if (first != nullptr)
        list.FocusGroup(first, false);
    UpdateCount();
    UpdateButtons();
}

// Gives false before touching the list when the friend is unknown, is offline while offline
// friends are hidden, or belongs to a group without a name. The row is filled by the same
// FillEntry as in a full rebuild, so both look alike.
bool CFriendWindow::AddFriendEntry(int32_t friendId)
{
    S_FRIEND_VIEW view;
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr ||
        !GetFriendListSource().FindFriend(friendId, view))
        return false;
    if (view.nOnline == 0 && !IsShowingOffline())
        return false;
    const std::wstring name = GroupName(view.nGroup);
    if (name.empty())
        return false;
    auto* entry = dynamic_cast<CFriendListEntry*>(m_pListPanel->GetList()->AddEntry(name.c_str(), friendId, view.nGroup, 1));
    if (entry == nullptr)
        return false;
    FillEntry(*entry, view, m_pListPanel->m_nLayoutMode);
    entry->Show();
    return true;
}

// An id of 0 or less is refused outright. Otherwise the count and buttons are refreshed even if no
// row was written, because the friend's data may have changed without a visible row.
int CFriendWindow::UpdateEntry(int32_t friendId)
{
    if (friendId <= 0)
        return 0;
    const bool written = AddFriendEntry(friendId);
    UpdateCount();
    UpdateButtons();
    return written ? 1 : 0;
}

int CFriendWindow::RemovePendingEntry()
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return 0;
    m_pListPanel->GetList()->RemoveEntry(m_nPendingKey, false);
    // Cleared so that a later call does not remove the same friend's row again.
    m_nPendingKey = 0;
    UpdateCount();
    UpdateButtons();
    return 1;
}

// The result says that a list was there, not that a row was found. Unlike RemovePendingEntry this
// leaves the count as it is.
int CFriendWindow::RemoveEntry(int32_t friendId)
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return 0;
    m_pListPanel->GetList()->RemoveEntry(friendId, false);
    UpdateButtons();
    return 1;
}

// Two passes are needed after a rename. If group 2 went from "Pals" to "Guild", the source may
// already say "Guild" while the header is still listed as "Pals"; only the old name kept by the
// group edit panel finds it. Testing with FindGroup first keeps a header removed in the first pass
// from being removed twice.
void CFriendWindow::RemoveGroups()
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return;
    CFriendKeyedList& list = *m_pListPanel->GetList();
    for (int g = 0; g < IFriendListSource::kGroupCount; ++g) {
        const std::wstring name = GroupName(g);
        if (!name.empty() && list.FindGroup(name.c_str()))
            list.RemoveGroup(name.c_str(), false);
    }
    if (m_pGroupEditPanel != nullptr)
        for (const S_FRIEND_GROUP_RENAME_ENTRY& rename : m_pGroupEditPanel->GetRenames())
            if (rename.szOldName[0] != 0 && list.FindGroup(rename.szOldName))
                list.RemoveGroup(rename.szOldName, false);
    FillGroupChoices();
    UpdateButtons();
}

// Unlike the list, the combo box keeps unnamed groups as blank items, so all five are present and
// each item carries its group number. Clearing first prevents doubled items on a refill.
void CFriendWindow::FillGroupChoices()
{
    if (m_pGroupChoice == nullptr)
        return;
    m_pGroupChoice->Clear();
    for (int g = 0; g < IFriendListSource::kGroupCount; ++g)
        m_pGroupChoice->AddItem(GroupName(g).c_str(), g);
}
