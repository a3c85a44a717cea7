#pragma once
// The ignore window (type code 51): the list panel with the ignored characters and the input
// panel that holds the name entry. The ignore controller finds it among the controls bound under
// its binding ids and calls the operations below; each does nothing (or answers null) when a
// part it needs is missing. The program itself builds none.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CIgnoreListPanel;
class CUIEditBox;
struct S_IGNORE_VIEW;

class CIgnoreWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 51;

    CIgnoreWindow(int32_t classCode, int32_t id);

    // Builds the list panel (shown) and the input panel with its name field (hidden).
    bool Build();

    // The ignore list entry of the list's selected row; false when there is none.
    bool GetSelectedEntry(S_IGNORE_VIEW& out) const;
    // Show: the input panel opens centred on the list panel; hide: it closes. Then the list
    // panel's buttons follow (busy while the input is open).
    void ShowInput(int show);
    // Show: the list panel opens with its controls enabled; hide: it closes. The input closes.
    void ShowList(int show);
    // The list panel's rows and buttons, with the input panel's visibility.
    void Refresh();
    // Moves an element so that its centre lies on the other's (position + size / 2 - own size / 2).
    static void CentreOn(CUIElement& moved, const CUIElement& on);

    CIgnoreListPanel* GetListPanel() const { return m_pListPanel; }
    CUIWindow* GetInputPanel() const { return m_pInputPanel; }
    CUIEditBox* GetNameField() const { return m_pNameField; }

private:
    CIgnoreListPanel* m_pListPanel = nullptr;
    CUIWindow* m_pInputPanel = nullptr;
    CUIEditBox* m_pNameField = nullptr;
};
