/*
 * Gives the skill panel its fixed size and its text size.
 */
#include "Client/UI/Controls/UIInfoCard.h"

CUIInfoCard::CUIInfoCard()
{
    m_fTextSize = 14.0f;
    SetSize(CUIPoint(kWidth, kHeight));
}

CUIInfoCard::~CUIInfoCard() = default;
