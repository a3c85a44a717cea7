/*
 * Builds the fixed dressing of the full-screen make windows. Each part is made, hung on the owner
 * window, placed in pixels and left hidden, so the owner decides when it appears. The two strips
 * share one template helper and differ in their image lists and place. AddShownHead is the
 * shortcut for a window with no staged reveal: it makes the same parts plus a caption and shows
 * them at once.
 */
#include "Client/UI/Windows/CharacterMake/CharacterMakeScreen.h"

#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/CharacterMake/CaptionPanel.h"
#include "Client/UI/Windows/CharacterMake/ImageStrip.h"

#include <new>

namespace {

const int kTopImages[] = {1564, 1565, 1566};
const int kBottomImages[] = {1567, 1568, 1569};

// The array is taken by reference so that N follows the image list; an image added to a list needs
// no count changed here.
template <size_t N>
CImageStrip* AddStrip(CUIWindow& owner, const int (&images)[N], float x, float y, float w, float h)
{
    auto* strip = new (std::nothrow) CImageStrip();
    if (strip == nullptr)
        return nullptr;
    owner.AddChild(strip);
    strip->SetPosition(CUIPoint(x, y));
    strip->SetSize(CUIPoint(w, h));
    for (int image : images)
        strip->AddImage(image);
    strip->Hide();
    return strip;
}

} // namespace

namespace makescreen {

CImageStrip* AddTopStrip(CUIWindow& owner)
{
    return AddStrip(owner, kTopImages, 0.0f, 0.0f, 1024.0f, 144.0f);
}

CImageStrip* AddBottomStrip(CUIWindow& owner)
{
    const IUIServices& screen = GetUIServices();
    // Measured back from the screen's right and bottom edges at build time: on a 1280 x 720 screen
    // the strip sits at (256, 552). Below 1024 wide, x turns negative and the left part falls off
    // the screen.
    return AddStrip(owner, kBottomImages, static_cast<float>(screen.GetScreenWidth()) - 1024.0f,
                    static_cast<float>(screen.GetScreenHeight()) - 168.0f, 1024.0f, 168.0f);
}

CUIImage* AddTitle(CUIWindow& owner, int imageId)
{
    auto* title = new (std::nothrow) CUIImage();
    if (title == nullptr)
        return nullptr;
    owner.AddChild(title);
    title->SetImageById(imageId, 276.0f, 40.0f);
    title->SetPosition(CUIPoint(12.0f, 3.0f));
    title->SetSize(CUIPoint(276.0f, 40.0f));
    title->Hide();
    return title;
}

bool AddShownHead(CUIWindow& owner, int titleImage, int32_t captionId, int32_t captionText)
{
    CImageStrip* top = AddTopStrip(owner);
    CImageStrip* bottom = AddBottomStrip(owner);
    // A failure here or further down leaves the parts already made attached to the owner.
    if (top == nullptr || bottom == nullptr)
        return false;
    top->Show();
    bottom->Show();
    CUIImage* title = AddTitle(owner, titleImage);
    if (title == nullptr)
        return false;
    title->Show();
    auto* caption = new (std::nothrow) CCaptionPanel(captionId);
    if (caption == nullptr)
        return false;
    owner.AddChild(caption);
    if (!caption->Build(captionText))
        return false;
    caption->Show();
    return true;
}

} // namespace makescreen
