#include "Client/UI/Windows/Popups/PopupPanel9.h"

#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextView.h"

#include <new>

CPopupPanel9::CPopupPanel9() = default;

int CPopupPanel9::Build()
{
    auto* view = new (std::nothrow) CUITextView();
    if (view != nullptr && view->CreateScrollBar(45, 0)) {
        m_pTextView = view;
        view->SetFontSize(14.0f);
        view->SetClientWidth(280);
        view->SetFollowEnd(true);
        view->SetBackgroundMode(0);
        view->SetTextColour(CColor32::FromArgb(0xFFFFFFFFu));
        view->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        view->SetPosition(CUIPoint(5, 5));
        AddChild(view);
    } else if (view != nullptr) {
        view->Destroy();
    }
    SetSize(CUIPoint(kWidth, kHeight));
    return 1;
}

CPopupPanel12::CPopupPanel12() = default;

int CPopupPanel12::Build()
{
    for (CUILabel*& line : m_apLines) {
        line = new (std::nothrow) CUILabel();
        if (line == nullptr)
            continue;
        line->SetTextSize(14.0f);
        AddChild(line);
        line->SetPosition(CUIPoint(0, 0));
    }
    SetSize(CUIPoint(CPopupPanel9::kWidth, CPopupPanel9::kHeight));
    return 1;
}
