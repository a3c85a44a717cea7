#pragma once
// The list window (8, 8) of the general option window: a check box over a grouped list of 29
// entries, each with its own check box, with OK and Cancel. Opening it checks every box; a click
// on an entry toggles its box. Nothing reads the boxes and closing keeps nothing.
#include "Client/UI/Lists/UIKeyedList.h"
#include "Client/UI/UIWindow.h"

#include <vector>

class CUICheckBox;

// One entry: a check box with the entry's caption.
class COptionListEntry : public CUIKeyedListItem {
public:
    bool Create(const wchar_t* caption);
    CUICheckBox* GetBox() const { return m_pBox; }

private:
    CUICheckBox* m_pBox = nullptr;
};

// The grouped list: its entries are COptionListEntry rows, toggled by a click.
class COptionListView : public CUIKeyedList {
public:
    static constexpr int kToggleSound = 105;

    CUIKeyedListItem* CreateItem() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
};

class COptionListWindow : public CUIWindow {
public:
    static constexpr float kWidth = 338.0f;
    static constexpr float kHeight = 365.0f;
    static constexpr int kEntryCount = 29;
    static constexpr int32_t kOkCommand = 0x6001A;

    COptionListWindow();

    bool Build();
    // Places the window, checks every box and asks to be shown.
    void Open();

    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUICheckBox* GetTopBox() const { return m_pTopBox; }
    COptionListView* GetList() const { return m_pList; }
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    COptionListEntry* GetEntry(int i) const;

private:
    CUICheckBox* m_pTopBox = nullptr;
    COptionListView* m_pList = nullptr;
    std::vector<COptionListEntry*> m_Entries;
};
