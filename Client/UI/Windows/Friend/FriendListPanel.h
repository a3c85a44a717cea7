#pragma once
// The friend window's list panel: the show-offline box, the friend count, the grouped list of
// friends (one header per friend group, one entry per shown friend) and the six buttons under it
// (A, the add button, B, C, a spare and D). FriendListPanel's family: the list control and its
// entry control with the four parts a friend shows (status image, name, level and location).
#include "Client/UI/Lists/UIKeyedList.h"
#include "Client/UI/UIWindow.h"

class CUICheckBox;
class CUIImage;
class CUILabel;
class CUINumberLabel;
class CUITextButton;

class CFriendListEntry : public CUIKeyedListItem {
public:
    bool Create();

    CUIImage* GetStatusImage() const { return m_pStatusImage; }
    CUILabel* GetName() const { return m_pName; }
    CUILabel* GetLevel() const { return m_pLevel; }
    CUILabel* GetLocation() const { return m_pLocation; }
    // The UI image the status image shows; -1 for none.
    int32_t GetStatusImageId() const { return m_nStatusImageId; }
    void SetStatusImageId(int32_t imageId);

private:
    int32_t m_nStatusImageId = -1;
    CUIImage* m_pStatusImage = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pLevel = nullptr;
    CUILabel* m_pLocation = nullptr;
};

class CFriendKeyedList : public CUIKeyedList {
public:
    CUIKeyedListItem* CreateItem() override;
};

class CFriendListPanel : public CUIWindow {
public:
    enum EButton { BUTTON_A = 0, BUTTON_ADD = 1, BUTTON_B = 2, BUTTON_C = 3, BUTTON_SPARE = 4, BUTTON_D = 5, BUTTON_COUNT = 6 };

    CFriendListPanel(int32_t classCode, int32_t id);

    bool Build();
    // Mode 0: A, B, C and D take the state; mode 1: B and C take it, A and D are enabled.
    void SetButtonStates(int disabled, int mode);

    int32_t m_nLayoutMode = 0;   // 1 = compact: no level and location columns

    CUICheckBox* GetShowOffline() const { return m_pShowOffline; }
    CUINumberLabel* GetCount() const { return m_pCount; }
    CFriendKeyedList* GetList() const { return m_pList; }
    CUITextButton* GetButton(int i) const { return i >= 0 && i < BUTTON_COUNT ? m_apButtons[i] : nullptr; }

private:
    CUICheckBox* m_pShowOffline = nullptr;
    CUINumberLabel* m_pCount = nullptr;
    CFriendKeyedList* m_pList = nullptr;
    CUITextButton* m_apButtons[BUTTON_COUNT] = {};
};
