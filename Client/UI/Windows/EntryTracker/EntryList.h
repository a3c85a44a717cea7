#pragma once
// The entry-list panel's keyed list and its items: each item shows an entry's name beside a check
// box; checking the box fires the item's notification 1, clearing it notification 2, so that the
// binding entries the entry tracker puts there reach it with the entry id.
#include "Client/UI/Lists/UIKeyedList.h"

class CUICheckBox;
class CUILabel;

class CEntryListItem : public CUIKeyedListItem {
public:
    static constexpr int kNotifyChecked = 1;
    static constexpr int kNotifyCleared = 2;

    CEntryListItem();

    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return 3; }
    void SetSize(const CUIPoint& size) override;

    void SetLabel(const wchar_t* text);
    const wchar_t* GetLabel() const;
    bool IsBoxChecked() const;
    // Checks or clears the box; the item's notification 1 or 2 follows.
    void SetBoxChecked(bool checked);
    void SetBoxEnabled(bool enabled);
    bool IsBoxEnabled() const;

private:
    enum : int32_t { EVENT_BOX_CHECKED = 0x20101, EVENT_BOX_CLEARED = 0x20102 };

    CUICheckBox* m_pBox = nullptr;
    CUILabel* m_pLabel = nullptr;
};

class CEntryList : public CUIKeyedList {
public:
    CUIKeyedListItem* CreateItem() override;
};
