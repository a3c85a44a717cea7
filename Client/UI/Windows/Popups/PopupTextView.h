#pragma once
// The multi-line text of the popup windows: a text view with its scroll bar, white text at size
// 14 that lets the mouse through, added to the popup.
class CUIElement;
class CUITextView;

// The view as a child of the popup; null (nothing added) when the view or its scroll bar cannot
// be made. scrollWidth and scrollMode are the scroll bar's creation arguments.
CUITextView* AddPopupTextView(CUIElement& popup, int scrollWidth, int scrollMode);
