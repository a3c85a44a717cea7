/*
 * Fills, places and shows the popup beside a destination point. The control supplies the popup
 * kind and the destination id, the destination source supplies name and fare, and the popup is
 * hidden again when the point has no id or no name.
 */
#include "Client/UI/Windows/Destination/DestinationPopup.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Destination/DestinationPoint.h"
#include "Client/UI/Windows/Destination/DestinationSource.h"

#include <string>

namespace {
constexpr int kPopupText = 1436;
// The scratch text buffer: 2048 bytes of UTF-16.
constexpr int kTextUnits = 1024;
} // namespace

void ShowDestinationPopup(CUIElement& pointControl)
{
    CUIElement* popup = g_UIPopupHost.GetPopup(pointControl.GetPopupKind());
    if (popup == nullptr)
        return;
    // A control without this interface yields id 0 and so takes the same path as an empty point.
    const auto* point = dynamic_cast<const IDestinationPoint*>(&pointControl);
    const int32_t id = point != nullptr ? point->GetDestinationId() : 0;
    const IDestinationSource& source = GetDestinationSource();
    std::wstring name;
    if (id == 0 || !source.GetPointName(id, name)) {
        popup->Hide();
        return;
    }
    wchar_t text[kTextUnits] = {};
    const wchar_t* format = GetText3(kPopupText);
    FormatText(text, format != nullptr ? format : L"", name.c_str(), source.GetFare(id));
    if (auto* textPopup = dynamic_cast<CUITextPopup*>(popup))
        textPopup->SetText(text);
    const CUIPoint s = pointControl.GetScreenPosition();
    const float popupWidth = popup->GetSize().GetPixelX();
    // Left placement needs room for the whole popup: at x 120 a popup 100 wide goes to 20, while
    // at x 80 it would start at -20 and goes to the control's right edge instead.
    if (s.GetPixelX() - popupWidth >= 0.0f)
        popup->SetPosition(CUIPoint(s.GetPixelX() - popupWidth, s.GetPixelY()));
    else
        popup->SetPosition(CUIPoint(s.GetPixelX() + pointControl.GetSize().GetPixelX(), s.GetPixelY()));
    popup->Layout();
    popup->Show();
}
