#pragma once
// A UI image shown over the whole screen by the effect command task (fading in 0.5 s, out 0.4 s,
// drawn at twice its size): the match's pictures and the entry tracker's banners.
#include <cstdint>

// False, with nothing shown, when the image has no texture or the texture cannot be had.
bool ShowFullScreenUIImage(int32_t imageId);
