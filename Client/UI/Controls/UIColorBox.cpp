#include "Client/UI/Controls/UIColorBox.h"

CUIColorBox::CUIColorBox() : m_aCorners{}, m_BorderColour()
{
}

void CUIColorBox::SetColours(CColor32 topLeft, CColor32 topRight, CColor32 bottomLeft, CColor32 bottomRight)
{
    m_aCorners[0] = topLeft;
    m_aCorners[1] = topRight;
    m_aCorners[2] = bottomLeft;
    m_aCorners[3] = bottomRight;
}

void CUIColorBox::Draw()
{
    DrawGradientBox(CUIPoint(0, 0), m_Size, m_aCorners[0], m_aCorners[1], m_aCorners[2], m_aCorners[3], m_BorderColour);
}
