#pragma once
// Sizes of the mission windows' frames and windows, in pixels: a size grown by a margin.
#include "Client/UI/UIPoint.h"

inline CUIPoint GrownBy(const CUIPoint& size, float dx, float dy)
{
    return CUIPoint(size.GetPixelX() + dx, size.GetPixelY() + dy);
}
