#pragma once
// The popup beside a destination point: the point's name and fare (text 1436) in the popup of the
// control's popup kind, placed left of the control when it fits on the screen, else right of it.
class CUIElement;

void ShowDestinationPopup(CUIElement& pointControl);
