/*
 * Builds two popups of the same size, one around a text view and the other around a set of empty
 * labels; both return 1 even when a control could not be made.
 */
#include "Client/UI/Windows/Popups/PopupPanel9.h"

#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include <new>

CPopupPanel9::CPopupPanel9() = default;

int CPopupPanel9::Build()
{
    m_pTextView = AddPopupTextView(*this, 45, 0);
    if (m_pTextView != nullptr) {
        m_pTextView->SetClientWidth(280);
        m_pTextView->SetFollowEnd(true);
        m_pTextView->SetBackgroundMode(0);
        m_pTextView->SetPosition(CUIPoint(5, 5));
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
        // Nothing here spaces the lines out: they all start at the popup's corner.
        line->SetPosition(CUIPoint(0, 0));
    }
    SetSize(CUIPoint(CPopupPanel9::kWidth, CPopupPanel9::kHeight));
    return 1;
}
