#pragma once
// The relation list's filter panel: three check boxes whose checked states make the relation
// kinds the list asks for (4, 8 and 16, added up).
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUICheckBox;

class CClanRelationFlagsPanel : public CUIWindow {
public:
    static constexpr int kBoxes = 3;

    CClanRelationFlagsPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id) {}

    // Builds the three boxes as children.
    void Build();
    CUICheckBox* GetBox(int n) const { return n >= 0 && n < kBoxes ? m_apBoxes[n] : nullptr; }
    // 4 for the first box checked, plus 8 for the second, plus 16 for the third.
    int32_t GetFlags() const;

private:
    CUICheckBox* m_apBoxes[kBoxes] = {};
};
