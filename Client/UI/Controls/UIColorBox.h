#pragma once
// A rectangle filled with a four-corner colour gradient and framed by a border colour (no border
// while it is 0); also the base of the text button.
#include "Client/UI/UIControl.h"

class CUIColorBox : public CUIControl {
public:
    CUIColorBox();

    void Draw() override;

    // Corner order as the renderer's gradient takes them: top-left, top-right, bottom-left,
    // bottom-right.
    void SetColours(CColor32 topLeft, CColor32 topRight, CColor32 bottomLeft, CColor32 bottomRight);
    void SetColour(CColor32 colour) { SetColours(colour, colour, colour, colour); }
    void SetBorderColour(CColor32 colour) { m_BorderColour = colour; }
    CColor32 GetCornerColour(int corner) const { return m_aCorners[corner < 0 ? 0 : (corner > 3 ? 3 : corner)]; }
    CColor32 GetBorderColour() const { return m_BorderColour; }

protected:
    CColor32 m_aCorners[4];
    CColor32 m_BorderColour;
};
