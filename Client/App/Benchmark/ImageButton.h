#pragma once
// A text button that also draws one picture per state (normal, hover, pressed, disabled) at an
// offset, the pressed picture one pixel lower; hovering it takes the focus with a sound.
#include "Client/UI/Controls/UITextButton.h"

class CImageButton : public CUITextButton {
public:
    CImageButton();

    void Draw() override;
    void UpdateState() override;

    // UI image ids by state (normal, hover, pressed, disabled).
    void SetStateImages(int normal, int hover, int pressed, int disabled);
    void SetImageOffset(const CUIPoint& offset) { m_ImageOffset = offset; }
    int GetStateImage(int state) const { return m_anImages[state < 0 ? 0 : (state > 3 ? 3 : state)]; }

private:
    int m_anImages[4] = {-1, -1, -1, -1};
    CUIPoint m_ImageOffset;
};
