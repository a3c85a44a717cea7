#pragma once
// The UI's input-method window: it holds the composition label, the candidate list and the
// input-mode indicator,
// takes every window message of the main window first (through the input-method binding) and
// moves to whichever edit box takes text, telling it when a result string is ready.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIImeCandidateList;
class CUIImeCompositionLabel;
class CUIImeModeIndicator;

class CUIImeWindow : public CUIWindow {
public:

    CUIImeWindow();

    // The start-up and main-window calls on the program's one IME window.
    static void Build();
    // Nonzero when the frame's default window procedure should run.
    static int HandleWindowMessage(unsigned message, uintptr_t wParam, intptr_t* lParam);
    static void Release();

    bool BuildParts();
    int OnImeMessage(unsigned message, uintptr_t wParam, intptr_t& lParam);
    void SetCommands(int32_t resultCommand, int32_t secondCommand);
    CUIImeCompositionLabel* GetCompositionLabel() const { return m_pLabel; }
    CUIImeModeIndicator* GetModeIndicator() const { return m_pModeIndicator; }
    CUIImeCandidateList* GetCandidateList() const { return m_pCandidates; }
    // Moves the candidate list next to the composition, x pixels into it.
    void PlaceCandidates(float x, bool bMultiLine);
    int32_t GetResultCommand() const { return m_nResultCommand; }
    void SyncVisibility();
    void CancelAndHide();
    void DestroyWindow();

    // ---- Virtual slots ----
    void OnDestroy() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void Show() override;
    void Hide() override;

private:
    void RefreshComposition();

    CUIImeCompositionLabel* m_pLabel = nullptr;
    CUIImeCandidateList* m_pCandidates = nullptr;
    CUIImeModeIndicator* m_pModeIndicator = nullptr;
    int32_t m_nDestroyChildren = 0;
    int32_t m_nResultCommand = -1;
    int32_t m_nSecondCommand = -1;
};

extern CUIImeWindow g_UIImeWindow;
