#pragma once
// The friend window: the friend list grouped by the five friend groups with a count and the
// buttons that act on the selected friend, the group choice and group renaming panels, the name
// input, and three small dialogs (a request received, a result, a removal to confirm). The
// friend controller reaches it as a control bound under its binding ids and calls the operations
// below; it leaves the window alone while the busy flag is set. The program itself builds none.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CFriendGroupEditPanel;
class CFriendListPanel;
class CUIComboBox;
class CUIEditBox;
class CUIMessageBox;

class CFriendWindow : public CUIWindow {
public:
    CFriendWindow(int32_t classCode, int32_t id);

    // Builds the panels and dialogs (hidden) as children.
    void Build();

    int ToggleList();
    void ShowRequest(const wchar_t* name);
    void ShowAdded(const wchar_t* name);
    void UpdateCount();
    bool IsShowingOffline() const;
    int32_t GetSelectedKey() const;
    const wchar_t* GetInputText() const;
    bool IsSelectedDizizo() const;
    void SetAddDisabled(int flag);
    void UpdateButtons();
    // Closes the sub-window when it is shown, then updates the buttons of the friend window that
    // contains it.
    static void CloseDialog(CUIElement* dialog);
    void RebuildList();
    int UpdateEntry(int32_t friendId);
    int RemovePendingEntry();
    int RemoveEntry(int32_t friendId);
    void RemoveGroups();
    void FillGroupChoices();

    int32_t m_nPendingKey = 0;
    int32_t m_nCurrentKey = 0;
    int32_t m_nBusy = 0;

    CFriendListPanel* GetListPanel() const { return m_pListPanel; }
    CUIWindow* GetGroupChoicePanel() const { return m_pGroupChoicePanel; }
    CUIComboBox* GetGroupChoice() const { return m_pGroupChoice; }
    CFriendGroupEditPanel* GetGroupEditPanel() const { return m_pGroupEditPanel; }
    CUIWindow* GetNameInputPanel() const { return m_pNameInputPanel; }
    CUIEditBox* GetNameInput() const { return m_pNameInput; }
    CUIMessageBox* GetRequestDialog() const { return m_pRequestDialog; }
    CUIWindow* GetRemovalDialog() const { return m_pRemovalDialog; }
    CUIMessageBox* GetInfoDialog() const { return m_pInfoDialog; }

private:
    // Adds the friend's entry under its group's header and fills it; false when it is not shown.
    bool AddFriendEntry(int32_t friendId);

    CFriendListPanel* m_pListPanel = nullptr;
    CUIWindow* m_pGroupChoicePanel = nullptr;
    CUIComboBox* m_pGroupChoice = nullptr;
    CFriendGroupEditPanel* m_pGroupEditPanel = nullptr;
    CUIWindow* m_pNameInputPanel = nullptr;
    CUIEditBox* m_pNameInput = nullptr;
    CUIMessageBox* m_pRequestDialog = nullptr;
    CUIWindow* m_pRemovalDialog = nullptr;
    CUIMessageBox* m_pInfoDialog = nullptr;
};
