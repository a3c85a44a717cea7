#pragma once
// The relation text's input sub-window of the relation window: one name field that opens with
// the relation text and takes the focus.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEditBox;

class CClanRelationInputWindow : public CUIWindow {
public:
    static constexpr int kTextUnits = 21;

    CClanRelationInputWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id) {}

    // Builds the name field as a child.
    void Build();
    CUIEditBox* GetNameField() const { return m_pName; }
    // The field gets the relation text and the focus; the window is shown.
    void Open();

private:
    CUIEditBox* m_pName = nullptr;
};
