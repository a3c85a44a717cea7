/*
 * Supplies the building blocks of the pre-game windows: controls in a common style, texts that are
 * never null, centring, and three ways to reach the main-menu panel. The builders allocate without
 * throwing, attach the control to its parent, style and show it, and return null on failure, which
 * the caller has to check. The three ways to the menu differ in when the panel acts and in what
 * the payload may hold, so they are not interchangeable.
 */
#include "Client/UI/Windows/PreGame/PreGameParts.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <new>
#include <string>

namespace pregame {

namespace {
constexpr float kViewMargin = 8.0f;
constexpr float kScrollBarRoom = 20.0f;
constexpr float kScrollBarWidth = 14.0f;
constexpr float kTextSize = 14.0f;

} // namespace

void DressWindow(CUIWindow* window, int headerImage)
{
    window->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kWindowSkin));
    window->SetHeaderImage(g_UIImageTable.GetImage(headerImage));
}

// An id without a text yields an empty string, so callers can pass the result straight to a
// control.
const wchar_t* Text1(int id)
{
    const wchar_t* text = GetText1(id);
    return text != nullptr ? text : L"";
}

const wchar_t* Text2(int id)
{
    const wchar_t* text = GetText2(id);
    return text != nullptr ? text : L"";
}

CUILabel* AddCaption(CUIElement* parent, const wchar_t* text, float x, float y, float size, uint32_t colour)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    parent->AddChild(label);
    label->RemoveStyle(UI_STYLE_TAB_STOP);
    label->SetTextSize(size);
    label->SetTextColour(CColor32::FromArgb(colour));
    label->SetText(text);
    // The fit measures the label, so it has to come after both the text size and the text.
    label->FitToText();
    label->SetPosition(CUIPoint(x, y));
    label->Show();
    return label;
}

CUITextButton* AddButton(CUIElement* parent, const wchar_t* caption, float x, float y, float w, float h,
                         int32_t command, int32_t argument)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    parent->AddChild(button);
    button->SetCaption(caption);
    button->SetPosition(CUIPoint(x, y));
    button->SetSize(CUIPoint(w, h));
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command, argument);
    // Buttons join the tab order as they are made, so the order of calls in a window's Build is
    // the order in which Tab visits them.
    parent->AddToTabOrder(button);
    button->Show();
    return button;
}

CUITextView* AddPageView(CUIElement* parent, float x, float y, float w, float h, float barX, float barHeight)
{
    auto* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return nullptr;
    // The bar is made before the view is attached, so a failure leaves nothing behind in the
    // parent.
    if (!view->CreateScrollBar(1, 1)) {
        view->Destroy();
        return nullptr;
    }
    parent->AddChild(view);
    const CUIImageTable& table = g_UIImageTable;
    view->SetMargins(CUIPoint(kViewMargin, kViewMargin));
    view->SetScrollBarOffset(CUIPoint(-kScrollBarRoom, kViewMargin));
    view->SetLineSpacing(2);
    view->SetFontSize(kTextSize);
    view->SetTextColour(CColor32(255, 255, 255, 255));
    view->SetBackgroundMode(UI_TEXT_BACKGROUND_SKIN);
    view->SetOverlaySkin(table.GetFrameSkin(kInsetSkin));
    view->SetFrameSkin(table.GetFrameSkin(kInsetFrame));
    view->SetPosition(CUIPoint(x, y));
    view->SetSize(CUIPoint(w, h));
    // After the view's last resize: its own layout sizes the bar to the view less both margins.
    if (CUIScrollBar* bar = view->GetScrollBar()) {
        bar->SetControlStateBits(0x1, false);
        // The position is relative to the view: a barX of 674 in a view 690 wide ends at 674 + 14
        // = 688, two short of the right edge.
        bar->SetPosition(CUIPoint(barX, kViewMargin));
        bar->SetSize(CUIPoint(kScrollBarWidth, barHeight));
    }
    view->Show();
    return view;
}

// Makes a list in the shared style and connects it to the caller's data source. The arrays xs and
// widths describe the columns and need one entry for each of them.
CUIListView* AddList(CUIElement* parent, IUIDataSource* source, float x, float y, float w, float h, int columns,
                     const float* xs, const float* widths)
{
    auto* list = new (std::nothrow) CUIListView();
    if (list == nullptr)
        return nullptr;
    parent->AddChild(list);
    if (!list->Create()) {
        // Unlike the page view, the list is already attached when its creation can fail, so
        // Destroy has to take it down as a child of the parent.
        list->Destroy();
        return nullptr;
    }
    const CUIImageTable& table = g_UIImageTable;
    list->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    list->SetControlStateBits(UI_LIST_SEPARATORS | UI_LIST_BACKGROUND, true);
    list->SetRowHeight(22.0f);
    list->SetRowGap(2.0f);
    list->SetMargins(8.0f, 6.0f, 8.0f, 6.0f);
    list->SetRowInsetLeft(8.0f);
    list->SetRowInsetRight(26.0f);
    list->SetHoverFrame(table.GetFrameSkin(kHoverFrame));
    list->SetSelectionFrame(table.GetFrameSkin(kSelectionFrame));
    list->SetOverlaySkin(table.GetFrameSkin(kInsetSkin));
    list->SetFrameSkin(table.GetFrameSkin(kInsetFrame));
    list->SetTextSize(kTextSize);
    list->SetDataSource(source);
    list->SetColumns(columns, xs, widths, 0.0f);
    list->SetPosition(CUIPoint(x, y));
    list->SetSize(CUIPoint(w, h));
    parent->AddToTabOrder(list);
    list->Show();
    return list;
}

// Strip and title are siblings, with the title added second. Only the title follows titleY and
// titleH: the strip spans 18 to 40, and a title at 22 with height 14 spans 22 to 36, so both
// centre on 29. The caller gets the title alone and can change its text later.
CUILabel* AddHeaderStrip(CUIElement* parent, float w, float titleY, float titleH, const wchar_t* title)
{
    auto* strip = new (std::nothrow) CUIFrameImage();
    if (strip == nullptr)
        return nullptr;
    parent->AddChild(strip);
    strip->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kHeaderStripSkin));
    strip->SetPosition(CUIPoint(16.0f, 18.0f));
    strip->SetSize(CUIPoint(w, 22.0f));
    strip->Show();
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    parent->AddChild(label);
    label->RemoveStyle(UI_STYLE_TAB_STOP);
    label->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
    label->SetTextColour(CColor32::FromArgb(kCaptionColour));
    label->SetPosition(CUIPoint(16.0f, titleY));
    label->SetSize(CUIPoint(w, titleH));
    label->SetText(title);
    label->Show();
    return label;
}

int32_t SelectedEntryId(const CUIListView* list, IUIDataSource* source)
{
    if (list == nullptr || source == nullptr)
        return UI_LIST_NO_ENTRY;
    const int32_t row = list->GetSelectedRow();
    // The selected row is checked against the source's present count, since the source may have
    // shrunk after the selection. Row 5 with five entries left gives no entry.
    if (row < 0 || row >= source->GetCount())
        return UI_LIST_NO_ENTRY;
    return source->GetEntryId(row);
}

void PrintRowRects(const char* prefix, const CUIListView* list, int32_t rows)
{
    if (list == nullptr)
        return;
    // The 16 are the left and right margins of 8 that AddList sets, so a list 400 wide prints rows
    // of 384. Changing those margins means changing this as well.
    const float width = list->GetSize().GetPixelX() - 16.0f;
    for (int32_t row = 0; row < rows; ++row)
        PrintMenuRectPart((std::string(prefix) + "-" + std::to_string(row)).c_str(), list, 8.0f, list->RowTop(row),
                          width, list->GetRowHeight());
}

// The element's size must be set before the call. Example: 722 by 522 on a 1024 by 768 screen
// gives 151, 123; under a parent whose screen position is 100, 50 it becomes 51, 73, because
// positions are relative to the parent.
void CentreOnScreen(CUIElement* element)
{
    const IUIServices& s = GetUIServices();
    const CUIPoint& size = element->GetSize();
    float x = (float(s.GetScreenWidth()) - size.GetPixelX()) / 2.0f;
    float y = (float(s.GetScreenHeight()) - size.GetPixelY()) / 2.0f;
    if (const CUIElement* parent = element->GetParent()) {
        const CUIPoint origin = parent->GetScreenPosition();
        x -= origin.GetPixelX();
        y -= origin.GetPixelY();
    }
    element->SetPosition(CUIPoint(x, y));
}

// The panel handles the command within the call, so the words may carry pointers that hold only
// until it returns, as the login command does.
void SendToMenu(int32_t code, TaskPayloadWord word0, TaskPayloadWord word1)
{
    S_TASK_MESSAGE msg(kTaskMainMenu, TASK_KIND_DATA, code, word0, word1);
    SendTaskMessage(msg);
}

// The message is handled after this call, so word0 should be a plain value and not a pointer to
// something short-lived.
void PostToMenu(int32_t code, TaskPayloadWord word0)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, code, word0));
}

// Calls the panel's handler directly, without the task messages. It works only for a direct child
// of the main-menu panel: the parent's class code and id are both compared, and with no parent or
// another one the command is dropped silently.
void HandToMenu(CUIElement* window, int32_t code, TaskPayloadWord word0)
{
    CUIElement* panel = window != nullptr ? window->GetParent() : nullptr;
    if (panel == nullptr || panel->GetClassCode() != kTaskMainMenu.nClassCode || panel->GetId() != kTaskMainMenu.nId)
        return;
    panel->HandleMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, code, word0));
}

} // namespace pregame
