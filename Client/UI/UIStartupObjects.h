#pragma once
// The UI toolkit's start-up objects as the application core calls them: the UI manager (6, 0)
// and the IME window.
#include "Client/UI/UIManager.h"
#include "Shared/StandIn.h"

#include <cstdint>

struct CUIImeWindow {
    static void Build() { CALYXO_STAND_IN("IME window: not built, no composition window"); }
    // Nonzero when the frame's default window procedure should run.
    static int HandleWindowMessage(unsigned message, uintptr_t wParam, intptr_t* lParam) { return 1; }
    static void Release() {}
};
