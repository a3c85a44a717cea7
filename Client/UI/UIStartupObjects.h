#pragma once
// The UI toolkit's start-up objects as the application core calls them: the UI manager (6, 0)
// and the IME window.
#include "Client/StateTask.h"
#include "Shared/StandIn.h"

class CUIManager : public CStateTask {
public:
    CUIManager() : CStateTask(6, 0)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1008);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override { return 1; }
    void BuildUI() { CALYXO_STAND_IN("UI manager: no windows are built"); }
    void Show() {}
    void OnFocusLost() {}
};

inline CUIManager g_UIManager;

struct CUIImeWindow {
    static void Build() { CALYXO_STAND_IN("IME window: not built, no composition window"); }
    // Nonzero when the frame's default window procedure should run.
    static int HandleWindowMessage(unsigned message, uintptr_t wParam, intptr_t* lParam) { return 1; }
    static void Release() {}
};
