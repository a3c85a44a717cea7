#pragma once
// Private to the element tree's source files: the global pointers of the whole UI.
#include "Client/UI/UIElement.h"

struct S_UI_GLOBALS {
    CUIElement* pActiveWindow = nullptr;
    CUIElement* pFocus = nullptr;
    CUIElement* pTracked = nullptr;
    CUIElement* pPressed = nullptr;
    CUIElement* pDragged = nullptr;
    CUIElement* pRightPressed = nullptr;
    CUIElement* pCapture = nullptr;
    CUIElement* pTooltip = nullptr;
    CUIElement* pHovered = nullptr;
    float fTooltipTimer = 0.0f;
    bool bKeyboardTooltip = false;
    CUIPoint dragStart;
    std::vector<CUIElement*> aLayers[UI_DRAW_LAYER_COUNT];
};

extern S_UI_GLOBALS g_UIGlobals;
