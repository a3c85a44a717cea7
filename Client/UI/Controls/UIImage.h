#pragma once
// A control that shows one UI image over its rectangle, tinted by the control colour; the frame
// variant draws the element's overlay skin instead. Mouse events pass to the parent.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

class CUIImage : public CUIControl {
public:
    CUIImage();

    void Draw() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_CONTROL; }

    // Copies the image; the size becomes (w, h), a negative w or h taking the image's own.
    int SetImage(const S_UI_IMAGE& image, float w = -1.0f, float h = -1.0f);
    // False, and nothing changes, when the table's image has no texture.
    bool SetImageById(int imageId, float w = -1.0f, float h = -1.0f);
    const S_UI_IMAGE& GetImage() const { return m_Image; }
    bool HasImage() const { return m_Image.nTextureId >= 0; }

protected:
    S_UI_IMAGE m_Image;
};

// Draws its overlay skin (the element's second frame skin) over its rectangle.
class CUIFrameImage : public CUIImage {
public:
    void Draw() override;
};
