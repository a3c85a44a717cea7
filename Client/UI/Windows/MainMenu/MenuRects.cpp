/*
 * Turns an element's position in the main window into desktop coordinates and prints one line per
 * rectangle; the whole-element and indexed forms both end in PrintMenuRectPart, which tests the
 * environment switch.
 */
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include "Client/UI/UIElement.h"
#include "Client/UI/UIServices.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool IsWanted()
{
    // Read on the first call and then kept, so setting the variable later in the run has no
    // effect.
    static const bool s_bWanted = std::getenv("CALYXO_PRINT_UI_RECTS") != nullptr;
    return s_bWanted;
}

} // namespace

void PrintMenuRect(const char* name, const CUIElement* element)
{
    if (element == nullptr)
        return;
    const CUIPoint& size = element->GetSize();
    PrintMenuRectPart(name, element, 0.0f, 0.0f, size.GetPixelX(), size.GetPixelY());
}

void PrintMenuRectPart(const char* name, const CUIElement* element, float x, float y, float w, float h)
{
    if (!IsWanted() || element == nullptr || name == nullptr)
        return;
    const CUIPoint pos = element->GetScreenPosition();
    POINT origin = {0, 0};
    if (HWND window = static_cast<HWND>(GetUIServices().GetMainWindowHandle()))
        ClientToScreen(window, &origin);
    std::printf("ui-rect %s %d %d %d %d\n", name, int(origin.x + pos.GetPixelX() + x),
                int(origin.y + pos.GetPixelY() + y), int(w), int(h));
    // Piped output is block buffered, so without the flush a waiting script would see the line
    // late.
    std::fflush(stdout);
}

void PrintMenuRect(const char* name, int index, const CUIElement* element)
{
    PrintMenuRect((std::string(name) + "-" + std::to_string(index)).c_str(), element);
}
