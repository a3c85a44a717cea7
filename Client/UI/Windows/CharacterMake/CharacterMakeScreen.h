#pragma once
// The parts the full-screen character windows share: the top and bottom image strips and the
// title image, made hidden (the owner shows them when its time comes).
#include <cstdint>

class CImageStrip;
class CUIImage;
class CUIWindow;

namespace makescreen {

// 1024 x 144 at the top left, images 1564 to 1566; null when it cannot be made.
CImageStrip* AddTopStrip(CUIWindow& owner);
// 1024 x 168 at the bottom right corner, images 1567 to 1569; null when it cannot be made.
CImageStrip* AddBottomStrip(CUIWindow& owner);
// The title image, 276 x 40 at (12, 3); null when it cannot be made.
CUIImage* AddTitle(CUIWindow& owner, int imageId);
// Both strips, the title image and a caption panel (the text of table 2), all shown at once;
// false when a part cannot be made.
bool AddShownHead(CUIWindow& owner, int titleImage, int32_t captionId, int32_t captionText);

} // namespace makescreen
