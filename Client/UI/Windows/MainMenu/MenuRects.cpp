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
    static const bool s_bWanted = std::getenv("CALYXO_PRINT_UI_RECTS") != nullptr;
    return s_bWanted;
}

} // namespace

void PrintMenuRect(const char* name, const CUIElement* element)
{
    if (!IsWanted() || element == nullptr || name == nullptr)
        return;
    const CUIPoint pos = element->GetScreenPosition();
    const CUIPoint& size = element->GetSize();
    POINT origin = {0, 0};
    if (HWND window = static_cast<HWND>(GetUIServices().GetMainWindowHandle()))
        ClientToScreen(window, &origin);
    std::printf("ui-rect %s %d %d %d %d\n", name, int(origin.x + pos.GetPixelX()), int(origin.y + pos.GetPixelY()),
                int(size.GetPixelX()), int(size.GetPixelY()));
    std::fflush(stdout);
}

void PrintMenuRect(const char* name, int index, const CUIElement* element)
{
    PrintMenuRect((std::string(name) + "-" + std::to_string(index)).c_str(), element);
}
