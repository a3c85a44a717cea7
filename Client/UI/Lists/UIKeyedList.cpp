/*
 * Implements a list of collapsible groups, each with a check-box header and its own entries.
 * Groups are held in m_Groups for their order and in m_GroupsByName for lookup; entries are held
 * in their group and in m_EntriesByKey, so adding or removing must update both places. The current
 * position is a group plus a selected key, where key -1 with a group means that the header itself
 * is current. Changes to entries mark the layout dirty instead of placing controls at once.
 */
#include "Client/UI/Lists/UIKeyedList.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <new>

// Compares lower-cased characters, so "Shop" and "shop" count as equal because neither is less. A
// name that is a prefix of another sorts first.
bool S_CASELESS_LESS::operator()(const std::wstring& a, const std::wstring& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

// ---------------------------------------------------------------- entry control

CUIKeyedListItem::CUIKeyedListItem()
{
    SetTypeCode(UI_CONTROL_KEYED_LIST_ITEM);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
}

// An entry hands the focus it gains to its parent list, so the list remains the focused control.
// The test against GetFocus avoids setting the focus again when the list already has it.
int CUIKeyedListItem::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_EVENT_FOCUS_GAINED) {
        CUIElement* list = GetParent();
        if (list != nullptr && GetFocus() != list)
            SetFocus(list, false);
        return 1;
    }
    return CUIControl::HandleMessage(msg);
}

// A click counts on release, and only if this entry took the press and the pointer is still inside
// it; dragging off before release cancels it. Right presses are handled before the disabled test,
// so they also work on disabled entries.
int CUIKeyedListItem::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int /*nFlag*/)
{
    if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        EscapeToWindow();
        return 1;
    }
    if (IsDisabled()) {
        // An entry disabled in the middle of a press gives up the pressed state, so a later
        // release cannot fire.
        if (GetPressed() == this)
            StopBeingPressed();
        return 0;
    }
    if (ev.uKind == uiinput::KIND_LEFT_UP && GetPressed() == this && ContainsPoint(local))
        FireNotify(0);
    return 1;
}

// ---------------------------------------------------------------- list: set-up

CUIKeyedList::CUIKeyedList()
{
    SetTypeCode(UI_CONTROL_KEYED_LIST);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET | UI_STYLE_WHEEL);
    m_aHeaderLooks[0] = {CColor32::FromArgb(0xFFFFFFFFu), g_UIImageTable.GetFrameSkin(71)};
    m_aHeaderLooks[1] = {CColor32::FromArgb(0xFFFFFFFFu), g_UIImageTable.GetFrameSkin(69)};
    // The pitch is entry height plus row gap. It is stored, not computed on demand, so whatever
    // changes either part must refresh it, as SetEntrySize and SetRowGap do.
    m_fPitch = m_EntrySize.GetPixelY() + m_fRowGap;
}

bool CUIKeyedList::Create()
{
    auto* bar = new (std::nothrow) CUIScrollBar();
    if (bar == nullptr)
        return false;
    AddChild(bar);
    if (!bar->Create()) {
        // The bar is already a child at this point, so it is taken down with Destroy and not with
        // delete.
        bar->Destroy();
        return false;
    }
    // Set only once the bar is usable; AddEntry treats a null bar as having zero width.
    m_pScrollBar = bar;
    const CUIImageTable& t = g_UIImageTable;
    bar->SetUpArrowSkin(t.GetFrameSkin(169), 0);
    bar->SetUpArrowSkin(t.GetFrameSkin(170), 2);
    bar->SetUpArrowSkin(t.GetFrameSkin(171), 1);
    bar->SetDownArrowSkin(t.GetFrameSkin(166), 0);
    bar->SetDownArrowSkin(t.GetFrameSkin(167), 2);
    bar->SetDownArrowSkin(t.GetFrameSkin(168), 1);
    bar->SetTrackSkins(t.GetFrameSkin(165), t.GetFrameSkin(164), 0);
    bar->SetListener(this);
    bar->Attach(this);
    SetEntrySize(CUIPoint(150, 14));
    SetRowGap(5.0f);
    UpdateScrollBar();
    m_fIndent = 14.0f;
    return true;
}

CUIKeyedListItem* CUIKeyedList::CreateItem()
{
    return new (std::nothrow) CUIKeyedListItem();
}

void CUIKeyedList::SetEntrySize(const CUIPoint& size)
{
    m_EntrySize = size;
    for (const auto& e : m_EntriesByKey)
        e.second->SetSize(size);
    m_fPitch = m_EntrySize.GetPixelY() + m_fRowGap;
    UpdateScrollBar();
}

void CUIKeyedList::SetRowGap(float gap)
{
    m_fRowGap = gap;
    m_fPitch = m_EntrySize.GetPixelY() + gap;
    UpdateScrollBar();
}

void CUIKeyedList::SetHeaderSize(const CUIPoint& size)
{
    // Remembered for groups added later; the loop brings existing headers into line.
    m_HeaderSize = size;
    for (S_KEYED_GROUP* g : m_Groups)
        g->pHeader->SetSize(size);
}

// The three looks reach different headers. Look 0 changes existing headers and is stored for later
// groups, look 1 is only stored, and look 2 only changes existing headers. Other values are
// ignored.
void CUIKeyedList::SetHeaderLook(int look, const S_UI_FRAME_SKIN& skin)
{
    if (look < 0 || look > 2)
        return;
    if (look <= 1)
        m_aHeaderLooks[look].skin = skin;
    // Look 0 goes into the headers' normal skin and look 2 into their pressed skin.
    if (look == 1)
        return;
    const int state = look == 0 ? UI_BUTTON_NORMAL : UI_BUTTON_PRESSED;
    for (S_KEYED_GROUP* g : m_Groups) {
        CUITextButton* h = g->pHeader;
        S_UI_FRAME_SKIN skins[4];
        // SetStateSkins takes all four states at once, so the present skins are read back and just
        // one slot is replaced.
        for (int i = 0; i < 4; ++i)
            skins[i] = h->GetStateRecord(i).skin;
        skins[state] = skin;
        h->SetStateSkins(skins[0], skins[1], skins[2], skins[3]);
    }
}

// Follows the same rules per look as SetHeaderLook, for the caption colour.
void CUIKeyedList::SetHeaderColour(int look, CColor32 colour)
{
    if (look < 0 || look > 2)
        return;
    if (look <= 1)
        m_aHeaderLooks[look].colour = colour;
    if (look == 1)
        return;
    const int state = look == 0 ? UI_BUTTON_NORMAL : UI_BUTTON_PRESSED;
    for (S_KEYED_GROUP* g : m_Groups) {
        CUITextButton* h = g->pHeader;
        CColor32 colours[4];
        for (int i = 0; i < 4; ++i)
            colours[i] = h->GetStateRecord(i).captionColour;
        colours[state] = colour;
        h->SetStateColours(colours[0], colours[1], colours[2], colours[3]);
    }
}

void CUIKeyedList::SetHeaderTextSize(float size)
{
    m_fHeaderTextSize = size;
    for (S_KEYED_GROUP* g : m_Groups)
        g->pHeader->SetCaptionTextSize(size);
}

void CUIKeyedList::SetHeaderFontStyle(int32_t style)
{
    m_nHeaderFontStyle = style;
    for (S_KEYED_GROUP* g : m_Groups)
        g->pHeader->SetCaptionFontStyle(style);
}

void CUIKeyedList::ApplyHeaderLooks(CUICheckBox* header) const
{
    // Normal (collapsed) is look 1, pressed (checked, expanded) is look 0.
    const CUITextButton::S_STATE_RECORD& hover = header->GetStateRecord(UI_BUTTON_HOVER);
    const CUITextButton::S_STATE_RECORD& disabled = header->GetStateRecord(UI_BUTTON_DISABLED);
    // Hover and disabled are passed back as they were, because the setter has no way to leave a
    // state out.
    header->SetStateSkins(m_aHeaderLooks[1].skin, hover.skin, m_aHeaderLooks[0].skin, disabled.skin);
    header->SetStateColours(m_aHeaderLooks[1].colour, hover.captionColour, m_aHeaderLooks[0].colour,
                            disabled.captionColour);
}

// ---------------------------------------------------------------- groups and entries

S_KEYED_GROUP* CUIKeyedList::AddGroup(const wchar_t* name, int32_t value)
{
    // An empty name is refused; the result is null then, and also when memory runs out.
    if (name == nullptr || name[0] == L'\0')
        return nullptr;
    auto* group = new (std::nothrow) S_KEYED_GROUP();
    if (group == nullptr)
        return nullptr;
    auto* header = new (std::nothrow) CUICheckBox();
    auto* separator = new (std::nothrow) CUIFrameImage();
    // Nothing has been attached to a parent yet, so plain deletes are enough, and deleting a null
    // pointer is harmless.
    if (header == nullptr || separator == nullptr) {
        delete header;
        delete separator;
        delete group;
        return nullptr;
    }
    group->pHeader = header;
    group->pSeparator = separator;
    group->nValue = value;
    header->SetCaption(name);
    header->SetCaptionMode(UI_CAPTION_RIGHT);
    header->SetCaptionGap(3.0f);
    // Checking and unchecking send the same event, so the receiver has to ask the header which
    // state it is in.
    header->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, kHeaderEvent);
    header->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, kHeaderEvent);
    header->SetNotifyCommand(UI_BUTTON_NOTIFY_FOCUS, UI_EVENT_FOCUS_GAINED);
    header->SetListener(this);
    header->AddChild(separator);
    separator->SetPosition(CUIPoint(0, 20));
    // Look the name up with FindGroup first, as AddEntry does: this assignment would redirect a
    // name already in the map to the new group.
    m_GroupsByName[name] = group;
    header->SetSize(m_HeaderSize);
    header->SetCaptionFontStyle(m_nHeaderFontStyle);
    header->SetCaptionTextSize(m_fHeaderTextSize);
    ApplyHeaderLooks(header);
    AddChild(header);
    separator->SetOverlaySkin(g_UIImageTable.GetFrameSkin(90));
    separator->SetSize(CUIPoint(m_EntrySize.GetPixelX() + m_fIndent, 2));
    if (m_nShowSeparators == 0)
        separator->Hide();
    m_Groups.push_back(group);
    header->LayoutCaption();
    return group;
}

S_KEYED_GROUP* CUIKeyedList::FindGroup(const wchar_t* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_GroupsByName.find(name);
    return it != m_GroupsByName.end() ? it->second : nullptr;
}

CUIKeyedListItem* CUIKeyedList::AddEntry(const wchar_t* groupName, int32_t key, int32_t groupValue, int32_t append)
{
    // Keys are unique across the whole list, not per group. They should be 0 or higher, because
    // FindEntry rejects negative keys and -1 stands for no selection.
    if (groupName == nullptr || groupName[0] == L'\0' || m_EntriesByKey.count(key) != 0)
        return nullptr;
    S_KEYED_GROUP* group = FindGroup(groupName);
    // groupValue matters only here, when the group is created; an existing group keeps its value.
    if (group == nullptr)
        group = AddGroup(groupName, groupValue);
    if (group == nullptr)
        return nullptr;
    CUIKeyedListItem* entry = CreateItem();
    if (entry == nullptr)
        return nullptr;
    entry->SetKey(key);
    entry->SetGroup(group);
    entry->SetNotifyCommand(0, kEntryClickEvent, key);
    entry->SetListener(this);
    CUIPoint size = m_EntrySize;
    const float barWidth = m_pScrollBar != nullptr ? m_pScrollBar->GetSize().GetPixelX() : 0.0f;
    // Measures how far the entry would reach under the scroll bar. With inset 0, indent 14, entry
    // width 150, list width 160 and bar width 16, the excess is 164 - 144 = 20. The entry becomes
    // 150 - 22 = 128 wide and ends 2 short of the bar.
    const float excess = m_ContentInset.GetPixelX() + m_fIndent + size.GetPixelX() - (GetSize().GetPixelX() - barWidth);
    if (excess > 0.0f)
        size = CUIPoint(size.GetPixelX() - (excess + 2.0f), size.GetPixelY());
    entry->SetSize(size);
    AddChild(entry);
    // Any nonzero value puts the entry last in its group; 0 puts it first.
    if (append != 0)
        group->entries.push_back(entry);
    else
        group->entries.insert(group->entries.begin(), entry);
    m_EntriesByKey[key] = entry;
    m_nLayoutDirty = 1;
    return entry;
}

CUIKeyedListItem* CUIKeyedList::FindEntry(int32_t key) const
{
    if (key < 0)
        return nullptr;
    auto it = m_EntriesByKey.find(key);
    return it != m_EntriesByKey.end() ? it->second : nullptr;
}

// An unknown or negative key clears the selection and the current group. The notification is sent
// in either case, after the fields are set, so a listener reads the new position.
void CUIKeyedList::SelectEntry(int32_t key)
{
    if (CUIKeyedListItem* entry = FindEntry(key)) {
        m_nSelectedKey = key;
        m_pCurrentGroup = entry->GetGroup();
        PlayUISound(UI_SOUND_FOCUS_MOVE, false);
    } else {
        m_nSelectedKey = -1;
        m_pCurrentGroup = nullptr;
    }
    FireNotify(kNotifySelection);
}

void CUIKeyedList::FocusGroup(S_KEYED_GROUP* group, bool sound)
{
    // With no key selected, a non-null group marks its header as current.
    m_nSelectedKey = -1;
    m_pCurrentGroup = group;
    if (sound)
        PlayUISound(UI_SOUND_FOCUS_MOVE, false);
    FireNotify(kNotifyHeader);
}

void CUIKeyedList::MakeHeaderCurrent(S_KEYED_GROUP* group, bool sound)
{
    FocusGroup(group, sound);
}

void CUIKeyedList::ClearCurrent()
{
    m_nSelectedKey = -1;
    m_pCurrentGroup = nullptr;
    PlayUISound(UI_SOUND_FOCUS_MOVE, false);
    FireNotify(kNotifyHeader);
}

int CUIKeyedList::IndexOfGroup(const S_KEYED_GROUP* group) const
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i] == group)
            return static_cast<int>(i);
    return -1;
}

S_KEYED_GROUP* CUIKeyedList::FindGroupOfHeader(int32_t headerId) const
{
    for (S_KEYED_GROUP* g : m_Groups)
        if (g->pHeader->GetId() == headerId)
            return g;
    return nullptr;
}

// Moves the selection one step from an entry. Up from the first entry goes to the group's own
// header, and down from the last goes to the next group's header. Down from the last entry of the
// last group changes nothing.
void CUIKeyedList::MoveFromEntry(CUIKeyedListItem* entry, bool up)
{
    S_KEYED_GROUP* group = entry->GetGroup();
    if (group == nullptr)
        return;
    auto& list = group->entries;
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end())
        return;
    const size_t i = static_cast<size_t>(it - list.begin());
    if (up) {
        if (i == 0)
            FocusGroup(group, true);
        else
            SelectEntry(list[i - 1]->GetKey());
        return;
    }
    if (i + 1 < list.size()) {
        SelectEntry(list[i + 1]->GetKey());
        return;
    }
    const int g = IndexOfGroup(group);
    if (g >= 0 && g + 1 < GetGroupCount())
        MakeHeaderCurrent(m_Groups[g + 1], true);
}

// Moves one step from a header, treating collapsed or empty groups as a single stop. Up lands on
// the last entry of an expanded previous group, otherwise on its header. Down enters the group's
// own first entry if it is expanded, otherwise the next header. At either end nothing happens. The
// sound flag covers moves to headers only, since SelectEntry plays its sound regardless.
void CUIKeyedList::MoveFromGroup(S_KEYED_GROUP* group, bool up, bool sound)
{
    const int i = IndexOfGroup(group);
    if (i < 0)
        return;
    if (up) {
        if (i == 0)
            return;
        S_KEYED_GROUP* previous = m_Groups[i - 1];
        if (previous->pHeader->IsChecked() && !previous->entries.empty())
            SelectEntry(previous->entries.back()->GetKey());
        else
            FocusGroup(previous, sound);
        return;
    }
    if (group->pHeader->IsChecked() && !group->entries.empty()) {
        SelectEntry(group->entries.front()->GetKey());
        return;
    }
    if (i + 1 >= GetGroupCount())
        return;
    MakeHeaderCurrent(m_Groups[i + 1], sound);
}

// Moves the selection off the entry before unlinking it, because the move finds the neighbours
// through the entry's place in its group.
void CUIKeyedList::RemoveEntry(int32_t key, bool removeEmptyGroup)
{
    CUIKeyedListItem* entry = FindEntry(key);
    if (entry == nullptr)
        return;
    S_KEYED_GROUP* group = entry->GetGroup();
    if (key == m_nSelectedKey) {
        // The last entry hands the selection upwards, the others downwards. With keys 5, 6, 7,
        // removing 7 selects 6, and so does removing 5; a sole entry passes it to the header.
        const bool last = group != nullptr && !group->entries.empty() && group->entries.back() == entry;
        MoveFromEntry(entry, last);
        if (key == m_nSelectedKey)
            SelectEntry(0);
    }
    // The group and the key map must both forget the entry before Destroy, or they would keep a
    // dangling pointer.
    if (group != nullptr)
        group->entries.erase(std::remove(group->entries.begin(), group->entries.end(), entry), group->entries.end());
    m_EntriesByKey.erase(key);
    entry->Destroy();
    if (removeEmptyGroup && group != nullptr && group->entries.empty()) {
        // The copy keeps the name valid while RemoveGroup destroys the header it came from.
        const std::wstring name = group->pHeader->GetCaptionText();
        RemoveGroup(name.c_str(), true);
    }
    EnsureVisible();
    m_nLayoutDirty = 1;
}

// Orders by control id, not by key. The sort is stable, so entries with equal ids keep their
// relative order.
void CUIKeyedList::SortEntriesById()
{
    for (S_KEYED_GROUP* g : m_Groups)
        std::stable_sort(g->entries.begin(), g->entries.end(),
                         [](const CUIKeyedListItem* a, const CUIKeyedListItem* b) { return a->GetId() < b->GetId(); });
    m_nLayoutDirty = 1;
}

// Expects the caller to have removed the group from m_Groups and m_GroupsByName already; it cleans
// up only the key map. The group pointer is invalid afterwards.
void CUIKeyedList::DestroyGroup(S_KEYED_GROUP* group)
{
    for (CUIKeyedListItem* entry : group->entries) {
        // The key has to be read before the entry is destroyed.
        m_EntriesByKey.erase(entry->GetKey());
        entry->Destroy();
    }
    group->pHeader->Destroy();
    delete group;
}

void CUIKeyedList::RemoveGroup(const wchar_t* name, bool sound)
{
    S_KEYED_GROUP* group = FindGroup(name);
    if (group == nullptr)
        return;
    if (group == m_pCurrentGroup) {
        // Collapsing first makes MoveFromGroup skip this group's own entries, which are about to
        // go, and head for a neighbouring group.
        group->pHeader->SetChecked(false);
        if (GetGroupCount() == 1) {
            ClearCurrent();
        } else {
            // Only the last group moves up; others move down to the following header. This must
            // run while the group is still in m_Groups, since the move works from its index.
            MoveFromGroup(group, IndexOfGroup(group) == GetGroupCount() - 1, sound);
            if (group == m_pCurrentGroup)
                ClearCurrent();
        }
    }
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    // The caption serves as the map key, so this has to happen while the header still exists.
    m_GroupsByName.erase(group->pHeader->GetCaptionText());
    // Drops a selected key that belongs to this group before its entry is destroyed; no
    // notification is sent for this.
    if (m_nSelectedKey >= 0 && FindEntry(m_nSelectedKey) != nullptr && FindEntry(m_nSelectedKey)->GetGroup() == group)
        m_nSelectedKey = -1;
    DestroyGroup(group);
    EnsureVisible();
    m_nLayoutDirty = 1;
}

// Checked is the expanded state. Walking by index keeps the loop valid even if m_Groups were to
// change during SetChecked, where an iterator could dangle.
void CUIKeyedList::ExpandAll()
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        m_Groups[i]->pHeader->SetChecked(true);
}

void CUIKeyedList::CollapseAll()
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        m_Groups[i]->pHeader->SetChecked(false);
}

void CUIKeyedList::OnDestroy()
{
    for (S_KEYED_GROUP* g : m_Groups)
        delete g;  // the controls are children and go with the list
    // The containers are emptied because their pointers refer to deleted groups or to controls
    // that are going away. The base class runs last, once no lookup can return them.
    m_Groups.clear();
    m_GroupsByName.clear();
    m_EntriesByKey.clear();
    m_pCurrentGroup = nullptr;
    m_pScrollBar = nullptr;
    CUIControl::OnDestroy();
}
