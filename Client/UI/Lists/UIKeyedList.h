/*
 * Keeps rows as groups of one header plus entries, and works out where they stand from that state
 * instead of tracking each change. Arrange walks m_Groups in order and places the headers, with
 * the entries of checked headers beneath them, starting from the scroll offset; UpdateState runs
 * it while the list is visible. Clicks and scrolling come back as event codes that HandleMessage
 * sorts out. The current place is a pair: m_nSelectedKey for an entry, or -1 with m_pCurrentGroup
 * for a header. m_nLayoutDirty asks the next Arrange to bring the scroll bar up to date as well.
 */
#pragma once
// A scrolling list of entries sorted into named, collapsible groups: each group has a check-box
// header (checked = expanded) and entry controls that carry an integer key. Driven by key and
// group name, navigated with the arrow keys over headers and entries, scrolled by whole rows.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/Base/TaskMessage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CUICheckBox;
class CUIFrameImage;
class CUIScrollBar;
class CUIKeyedListItem;

// Orders group names without regard to letter case.
struct S_CASELESS_LESS {
    // This orders m_GroupsByName, so two names that differ only in letter case share one map slot.
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// The layout code uses pHeader and pSeparator without a null check, so both must be set before a
// group goes into m_Groups.
struct S_KEYED_GROUP {
    CUICheckBox* pHeader = nullptr;
    CUIFrameImage* pSeparator = nullptr;
    int32_t nValue = 0;
    // The vector order is the order on screen, top to bottom.
    std::vector<CUIKeyedListItem*> entries;
};

// The base of the list's entry controls: a key and a group, clicked through notification 0.
class CUIKeyedListItem : public CUIControl {
public:
    CUIKeyedListItem();

    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_KEYED_LIST_ITEM; }

    int32_t GetKey() const { return m_nKey; }
    void SetKey(int32_t key) { m_nKey = key; }
    S_KEYED_GROUP* GetGroup() const { return m_pGroup; }
    void SetGroup(S_KEYED_GROUP* group) { m_pGroup = group; }

private:
    // Negative means no key. The list reads a negative selected key as "no entry selected", so
    // real keys must be zero or more.
    int32_t m_nKey = -1;
    // The Left key follows this pointer from the selected entry to its header, so it must name the
    // group whose entries hold this item.
    S_KEYED_GROUP* m_pGroup = nullptr;
};

class CUIKeyedList : public CUIControl {
public:
    // The list finds the group from the id of the header that sent the message.
    static constexpr int32_t kHeaderEvent = 0x20006;
    // The first message parameter carries the key of the clicked entry.
    static constexpr int32_t kEntryClickEvent = 0x20007;
    static constexpr int32_t kExpandAllEvent = 0x20008;
    static constexpr int32_t kCollapseAllEvent = 0x20009;
    static constexpr int32_t kRemoveSelectedEvent = 0x2000A;
    static constexpr int kNotifySelection = 0;
    static constexpr int kNotifyHeader = 1;

    CUIKeyedList();

    bool Create();
    // Virtual so that a derived list can supply its own entry class.
    virtual CUIKeyedListItem* CreateItem();

    void SetEntrySize(const CUIPoint& size);
    void SetRowGap(float gap);
    void SetHeaderSize(const CUIPoint& size);
    void SetHeaderLook(int look, const S_UI_FRAME_SKIN& skin);
    void SetHeaderColour(int look, CColor32 colour);
    void SetHeaderTextSize(float size);
    void SetHeaderFontStyle(int32_t style);
    void SetSelectionFrame(const S_UI_FRAME_SKIN& skin) { m_SelectionFrame = skin; }
    S_UI_FRAME_SKIN GetSelectionFrame() const { return m_SelectionFrame; }
    void SetContentInset(const CUIPoint& inset) { m_ContentInset = inset; }
    void SetScrollBarOffset(const CUIPoint& offset) { m_ScrollBarOffset = offset; }
    void SetShowSeparators(bool on) { m_nShowSeparators = on ? 1 : 0; }
    void SetDrawSelection(bool on) { m_nDrawSelection = on ? 1 : 0; }

    S_KEYED_GROUP* AddGroup(const wchar_t* name, int32_t value);
    S_KEYED_GROUP* FindGroup(const wchar_t* name) const;
    CUIKeyedListItem* AddEntry(const wchar_t* groupName, int32_t key, int32_t groupValue, int32_t append);
    CUIKeyedListItem* FindEntry(int32_t key) const;
    // Looks the key up on each call instead of holding a pointer, so callers must test the result
    // for null.
    CUIKeyedListItem* GetSelectedEntry() const { return FindEntry(m_nSelectedKey); }
    void SelectEntry(int32_t key);
    void FocusGroup(S_KEYED_GROUP* group, bool sound);
    void RemoveEntry(int32_t key, bool removeEmptyGroup);
    // Puts each group's entries in ascending order of their control ids (the entry tracker's
    // order); other lists keep the order in which their entries were added.
    void SortEntriesById();
    void RemoveGroup(const wchar_t* name, bool sound);
    void ExpandAll();
    void CollapseAll();
    void EnsureVisible();
    void Arrange();
    void UpdateScrollBar();

    int32_t GetSelectedKey() const { return m_nSelectedKey; }
    S_KEYED_GROUP* GetCurrentGroup() const { return m_pCurrentGroup; }
    int GetGroupCount() const { return static_cast<int>(m_Groups.size()); }
    S_KEYED_GROUP* GetGroup(int i) const { return i >= 0 && i < GetGroupCount() ? m_Groups[i] : nullptr; }
    float GetScrollOffset() const { return m_fScrollOffset; }
    // Stores the offset without clamping it; the dirty flag makes the next Arrange pass it on to
    // the scroll bar.
    void SetScrollOffset(float offset) { m_fScrollOffset = offset; m_nLayoutDirty = 1; }
    float GetPitch() const { return m_fPitch; }
    float GetContentHeight() const { return m_fContentHeight; }
    const CUIPoint& GetSelectionMarker() const { return m_SelectionMarker; }
    CUIScrollBar* GetScrollBar() const { return m_pScrollBar; }

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void SetSize(const CUIPoint& size) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_KEYED_LIST; }

private:
    struct S_HEADER_LOOK {
        CColor32 colour;
        S_UI_FRAME_SKIN skin;
    };

    void MoveFromEntry(CUIKeyedListItem* entry, bool up);
    void MoveFromGroup(S_KEYED_GROUP* group, bool up, bool sound);
    void MakeHeaderCurrent(S_KEYED_GROUP* group, bool sound);
    void ClearCurrent();
    int IndexOfGroup(const S_KEYED_GROUP* group) const;
    S_KEYED_GROUP* FindGroupOfHeader(int32_t headerId) const;
    void ApplyHeaderLooks(CUICheckBox* header) const;
    float RowsPerPage() const;
    // Content y of a row: from its place when shown, its stored y when hidden.
    float ContentYOf(const CUIElement* row) const;
    void DestroyGroup(S_KEYED_GROUP* group);

    std::map<std::wstring, S_KEYED_GROUP*, S_CASELESS_LESS> m_GroupsByName;
    // Display order of the groups, which Arrange and GetGroup(i) follow; the map above serves
    // lookup by name.
    std::vector<S_KEYED_GROUP*> m_Groups;
    std::map<int32_t, CUIKeyedListItem*> m_EntriesByKey;
    CUIScrollBar* m_pScrollBar = nullptr;
    CUIPoint m_ScrollBarOffset;
    // Top left of the selected entry as last placed, or (-1, -1) when that entry is not on show,
    // in which case Draw leaves out its frame.
    CUIPoint m_SelectionMarker = CUIPoint(-1, -1);
    CUIPoint m_ContentInset = CUIPoint(4, 4);
    CUIPoint m_HeaderSize = CUIPoint(14, 14);
    S_HEADER_LOOK m_aHeaderLooks[2];
    float m_fHeaderTextSize = 14.0f;
    int32_t m_nHeaderFontStyle = 0;
    // Distance in pixels from the first row's top, without the content inset.
    float m_fScrollOffset = 0.0f;
    // Step from one row top to the next, shared by headers and entries. At zero or below, paging
    // yields 0 rows and EnsureVisible does nothing.
    float m_fPitch = 0.0f;
    // Pitch times the rows that are not folded away: three headers with one open group of four
    // entries at pitch 20 give 7 * 20 = 140.
    float m_fContentHeight = 0.0f;
    float m_fRowGap = 0.0f;
    float m_fIndent = 0.0f;
    CUIPoint m_EntrySize;
    // Starts at 1 so that the first Arrange fills in the scroll bar.
    int32_t m_nLayoutDirty = 1;
    int32_t m_nSelectedKey = -1;
    S_KEYED_GROUP* m_pCurrentGroup = nullptr;
    int32_t m_nDrawSelection = 1;
    int32_t m_nShowSeparators = 1;
    S_UI_FRAME_SKIN m_SelectionFrame = GetDefaultFrameSkin();
};
