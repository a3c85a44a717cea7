#pragma once
// A character's model scale (body value, in percent) from its body type, sex code and height
// slider, and the way back from a body value to the slider.
#include <cstdint>

// trunc(percent / 100 x k + c) with the factors of the body type and sex code, kept to 16 bits;
// 0 for a body type outside 1..4 or a sex code outside 1..2.
uint16_t ComputeBodyValue(int32_t bodyType, int32_t sexCode, int32_t percent);
// The inverse, trunc((value - c) x 100 / k); 0 for other body types and sex codes.
int32_t ComputeBodyPercent(int32_t bodyType, int32_t sexCode, int32_t bodyValue);
// The height slider that gives the body value (the character-make name for the inverse).
int32_t ComputeBodySliderValue(int32_t bodyType, int32_t sexCode, int32_t bodyValue);
