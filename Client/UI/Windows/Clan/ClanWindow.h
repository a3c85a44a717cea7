#pragma once
// The clan window (type 41): the clan's name, emblem, member count and two display values, the
// member list with its sortable columns, the eight member-action buttons and two sub-windows (the
// invitation window and the confirmation window). The clan controller finds it among the
// controls bound to its binding ids and calls the operations below; the program builds none.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CClanInviteWindow;
class CClanMemberSource;
class CClanMessageWindow;
class CUICheckBox;
class CUILabel;
class CUIListView;
class CUINumberLabel;
class CUITextButton;

class CClanWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 41;
    // Action buttons, in the order of the controller's binding ids 0x20000 .. 0x20007.
    enum : int {
        BUTTON_RIGHTS = 0,
        BUTTON_PROMOTE,
        BUTTON_DEMOTE,
        BUTTON_HAND_OVER,
        BUTTON_EXPEL,
        BUTTON_CHAT,
        BUTTON_LEAVE,
        BUTTON_INVITE,
        BUTTON_COUNT
    };
    // Window commands of the list header and the show-all box.
    static constexpr int32_t kSortCommand = 0x3A029;
    static constexpr int32_t kShowAllCommand = 0x3A02A;

    CClanWindow(int32_t classCode, int32_t id);
    ~CClanWindow() override;

    // Builds the labels, buttons, list and sub-windows (the window stays hidden).
    void Build();
    // Enters the window and its controls under the clan controller's binding ids.
    void Bind();
    void Unbind();

    void Toggle();
    void Fill(int32_t rank);
    // open 1 opens, 0 closes; which 1 is the invitation window, 0 the confirmation window.
    void SetDialogState(int open, int which);
    void KeepSelection();
    void UpdateActionButtons(int32_t rank);
    // The member-entry index of the selected row, -1 when none.
    int32_t GetSelectedMember() const;
    // Rebuilds the member rows (the member view refresh).
    void RefreshMembers();

    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;

    CUIElement* GetListGuard() const;
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetEmblemLabel() const { return m_pEmblem; }
    CUILabel* GetCountLabel() const { return m_pCount; }
    CUINumberLabel* GetValueLabel(int i) const { return i == 0 ? m_pValueA : (i == 1 ? m_pValueB : nullptr); }
    CUITextButton* GetButton(int i) const { return i >= 0 && i < BUTTON_COUNT ? m_apButtons[i] : nullptr; }
    CClanMemberSource* GetMemberSource() const { return m_pSource; }
    CUIListView* GetMemberList() const { return m_pList; }
    CClanInviteWindow* GetInviteWindow() const { return m_pInvite; }
    CClanMessageWindow* GetConfirmWindow() const { return m_pConfirm; }

private:
    void SetSelectedMemberOnButtons();

    CUICheckBox* m_pShowAll = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pEmblem = nullptr;
    CUILabel* m_pCount = nullptr;
    CUINumberLabel* m_pValueA = nullptr;
    CUINumberLabel* m_pValueB = nullptr;
    CUITextButton* m_apButtons[BUTTON_COUNT] = {};
    CClanMemberSource* m_pSource = nullptr;
    CUIListView* m_pList = nullptr;
    CClanInviteWindow* m_pInvite = nullptr;
    CClanMessageWindow* m_pConfirm = nullptr;
    int32_t m_nBound = 0;
};
