#pragma once
// The ignore window's list panel: the list of ignored characters (rows from CIgnoreSource) and
// three buttons under it: add (opens the name input), B (stop ignoring the selected character)
// and C (switch the selected entry's kind). The panel owns its row source.
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Ignore/IgnoreSource.h"

#include <cstdint>

class CUIListView;
class CUITextButton;

class CIgnoreListPanel : public CUIWindow {
public:
    CIgnoreListPanel(int32_t classCode, int32_t id);
    ~CIgnoreListPanel() override;

    // Builds the list and the buttons as children; false when a part cannot be made.
    bool Build();

    // Flag 0: nothing (answers 1); else the list enabled, the add button disabled while the
    // ignore list holds 50 entries, B and C disabled while the list shows no row.
    int EnableControls(int flag);
    // Busy: list and all buttons disabled; else as EnableControls (1).
    void SetBusy(int busy);
    // Rebuilds the rows; unless the input is open the buttons follow the list, then the
    // selection is kept within the rows.
    void Refresh(int inputOpen);

    CIgnoreSource* GetSource() { return m_pSource; }
    CUIListView* GetList() const { return m_pList; }
    CUITextButton* GetAddButton() const { return m_pAddButton; }
    CUITextButton* GetButtonB() const { return m_pButtonB; }
    CUITextButton* GetButtonC() const { return m_pButtonC; }

    void OnDestroy() override;

private:
    void KeepSelectionInRange();

    CIgnoreSource m_OwnSource;
    CIgnoreSource* m_pSource = nullptr;
    CUIListView* m_pList = nullptr;
    CUITextButton* m_pAddButton = nullptr;
    CUITextButton* m_pButtonB = nullptr;
    CUITextButton* m_pButtonC = nullptr;
};
