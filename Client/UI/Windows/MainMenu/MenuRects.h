#pragma once
// For unattended runs: when the environment variable CALYXO_PRINT_UI_RECTS is set, the menu
// windows print the screen rectangles of their clickable parts on the standard output as
// "ui-rect <name> <x> <y> <width> <height>", so a script can click them.
class CUIElement;

void PrintMenuRect(const char* name, const CUIElement* element);
void PrintMenuRect(const char* name, int index, const CUIElement* element);
// A part of an element: (x, y) from its top-left corner, w by h.
void PrintMenuRectPart(const char* name, const CUIElement* element, float x, float y, float w, float h);
