#pragma once
// A UI image shown over the whole screen by the effect command task (centred at 0.5, 0.4 of the
// screen, held 2 s, fading 2 s): the match's pictures and the entry tracker's banners.
#include <cstdint>

// False, with nothing shown, when the image has no texture or the texture cannot be had.
bool ShowFullScreenUIImage(int32_t imageId);
