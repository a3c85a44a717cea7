/*
 * Creates the view and its scroll bar before attaching anything, so on failure the view destroyed
 * here has no parent yet and the popup stays untouched.
 */
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include "Client/UI/Controls/UITextView.h"

#include <new>

CUITextView* AddPopupTextView(CUIElement& popup, int scrollWidth, int scrollMode)
{
    auto* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return nullptr;
    if (!view->CreateScrollBar(scrollWidth, scrollMode)) {
        view->Destroy();
        return nullptr;
    }
    popup.AddChild(view);
    view->RemoveStyle(UI_STYLE_MOUSE_TARGET);
    view->SetTextColour(CColor32::FromArgb(0xFFFFFFFFu));
    view->SetFontSize(14.0f);
    return view;
}
