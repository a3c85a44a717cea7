#pragma once
// A row of UI images that appears one image at a time: the number shown grows by one every
// 0.1 s once the strip is shown, and hiding starts it over from the first image.
#include "Client/UI/UIControl.h"

#include <vector>

class CImageStrip : public CUIControl {
public:
    static constexpr float kStepSeconds = 0.1f;

    CImageStrip();

    // Adds an image; one without a texture is skipped. The image stands after the previous
    // one unless its place is given.
    bool AddImage(int imageId);
    bool AddImageAt(int imageId, float x, float y);
    int GetImageCount() const { return static_cast<int>(m_Images.size()); }
    int GetShownCount() const { return m_nShown; }

    void Show() override;
    void Hide() override;
    void UpdateState() override;
    void Draw() override;

private:
    struct S_PLACED_IMAGE {
        S_UI_IMAGE image;
        CUIPoint offset;
    };
    std::vector<S_PLACED_IMAGE> m_Images;
    int32_t m_nShown = 0;
    float m_fElapsed = 0.0f;
    float m_fNextX = 0.0f;
};
