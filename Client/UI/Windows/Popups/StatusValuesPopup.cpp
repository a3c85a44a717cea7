/*
 * Shows two captioned rows of status values and leaves the filling of the numbers to the
 * player-status controller, so no setter for a value exists here. Build makes the labels, binds
 * them to the controller's ids and then activates the controller. From then on UpdateState only
 * refits the labels to their present text and sizes the card to match.
 */
#include "Client/UI/Windows/Popups/StatusValuesPopup.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIController.h"

#include <algorithm>
#include <new>

CStatusValuesPopup::CStatusValuesPopup() = default;

CUILabel* CStatusValuesPopup::AddCaption(int textId, float y)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    AddChild(label);
    label->SetPosition(CUIPoint(4, y));
    label->SetText(GetText3(textId));
    label->FitToText();
    return label;
}

CUINumberLabel* CStatusValuesPopup::AddNumber(float y)
{
    auto* number = new (std::nothrow) CUINumberLabel();
    if (number == nullptr)
        return nullptr;
    AddChild(number);
    number->SetPosition(CUIPoint(40, y));
    return number;
}

int CStatusValuesPopup::Build()
{
    AddCaption(kFirstCaptionText, 4);
    // The first row's two numbers share one place: the controller fills one or the other.
    m_apNumbers[0] = AddNumber(4);
    m_apNumbers[1] = AddNumber(4);
    AddCaption(kSecondCaptionText, 20);
    m_apNumbers[2] = AddNumber(20);
    if (m_apNumbers[2] != nullptr)
        m_apNumbers[2]->SetSeparateColours(true);
    g_UIControllerManager.Bind(MakeBindingId(kController, 3), m_apNumbers[0]);
    g_UIControllerManager.Bind(MakeBindingId(kController, 5), m_apNumbers[1]);
    // Ids 4 and 6 both lead to the third label, so that one label receives two of the controller's
    // values.
    g_UIControllerManager.Bind(MakeBindingId(kController, 4), m_apNumbers[2]);
    g_UIControllerManager.Bind(MakeBindingId(kController, 6), m_apNumbers[2]);
    // The card is the window that shows the controller's values: it activates the controller,
    // whose per-frame update then keeps them current.
    if (CUIController* controller = g_UIControllerManager.GetController(kController))
        controller->Activate();
    SetSize(CUIPoint(kMinWidth, kHeight));
    return 1;
}

void CStatusValuesPopup::UpdateState()
{
    if (!IsOwnHidden()) {
        for (CUINumberLabel* number : m_apNumbers)
            if (number != nullptr)
                number->FitToText();
        float right = 0.0f;
        // Example: a first label at x 40 that is 70 wide gives 40 + 70 + 8 = 118 and widens the
        // card; at 52 or less the minimum of 100 holds.
        if (m_apNumbers[0] != nullptr)
            right = m_apNumbers[0]->GetPosition().GetPixelX() + m_apNumbers[0]->GetSize().GetPixelX() + 8.0f;
        SetSize(CUIPoint(std::max(kMinWidth, right), kHeight));
    }
    // The base update runs last, so it already works with the size set in this call.
    CUIPanel::UpdateState();
}
