#pragma once
// The parts the login-phase windows share: their texts, their labels, buttons, scrolling text
// views and lists in the common look, centring on the screen, and the commands they hand the
// main-menu panel.
#include "Client/Base/TaskMessage.h"
#include "Client/UI/UIPoint.h"

#include <cstdint>

class CUIElement;
class CUILabel;
class CUIListView;
class CUITextButton;
class CUITextView;
class CUIWindow;
class IUIDataSource;

namespace pregame {

// The captions' gold.
constexpr uint32_t kCaptionColour = 0xFFFFDB83u;
constexpr int kWindowSkin = 129;
constexpr int kPageSkin = 103;
constexpr int kHeaderStripSkin = 144;
constexpr int kInsetSkin = 127;
constexpr int kInsetFrame = 128;
constexpr int kHoverFrame = 78;
constexpr int kSelectionFrame = 79;

// The login-phase window look: the window skin with the header plate image.
void DressWindow(CUIWindow* window, int headerImage);

// Texts of tables 1 and 2; never null.
const wchar_t* Text1(int id);
const wchar_t* Text2(int id);

// A label fitted to its text at (x, y).
CUILabel* AddCaption(CUIElement* parent, const wchar_t* text, float x, float y, float size, uint32_t colour);
// A text button whose click sends the command (with its first argument) to the parent.
CUITextButton* AddButton(CUIElement* parent, const wchar_t* caption, float x, float y, float w, float h,
                         int32_t command, int32_t argument = 0);
// A scrolling text view (w x h at (x, y)): margins 8, the inset skin, line spacing 2, size-14
// white text, 20 pixels kept for the scroll bar at the right; the bar, 14 wide and barHeight
// high, stands at (barX, 8) inside the view. Null when it cannot be made.
CUITextView* AddPageView(CUIElement* parent, float x, float y, float w, float h, float barX, float barHeight);
// A list of the login phase over the source: rows of 22 with gaps of 2, margins 8/6, insets 8
// and 26, the hover and selection frames, separators and its own background; columns at xs.
CUIListView* AddList(CUIElement* parent, IUIDataSource* source, float x, float y, float w, float h, int columns,
                     const float* xs, const float* widths);

// The header strip (skin 144) at (16, 18), w wide, with the gold title label centred at
// (16, titleY), titleH high over it; the label, null when a part cannot be made.
CUILabel* AddHeaderStrip(CUIElement* parent, float w, float titleY, float titleH, const wchar_t* title);
// The entry id of the list's selected row, or UI_LIST_NO_ENTRY when no row is selected.
int32_t SelectedEntryId(const CUIListView* list, IUIDataSource* source);
// The "ui-rect" lines of the list's rows: <prefix>-<row>.
void PrintRowRects(const char* prefix, const CUIListView* list, int32_t rows);

// Places the element so that its centre is at the screen's centre.
void CentreOnScreen(CUIElement* element);

// Main-menu commands to the panel (8, 0x40000): at once, or on the next pass.
void SendToMenu(int32_t code, TaskPayloadWord word0 = 0, TaskPayloadWord word1 = 0);
void PostToMenu(int32_t code, TaskPayloadWord word0 = 0);
// Hands the command to the panel's HandleMessage directly (the window's parent), when there is one.
void HandToMenu(CUIElement* window, int32_t code, TaskPayloadWord word0);

} // namespace pregame
