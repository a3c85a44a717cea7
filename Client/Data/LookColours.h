#pragma once
// The colours of a look's three colour channels: a table of 45 A colours and a parallel table of
// 45 B colours (components n / 255, alpha 1). Channel 0 reads A[id] and B[id], channel 1
// A[20 + id] and B[20 + id], channel 2 A[12 + id]. The ids come with equipment from the server,
// so each lookup keeps its id inside the table: channel 0 takes 0..44, channel 1 0..24,
// channel 2 0..32; other ids give false and leave the outputs.
#include "Client/Base/VectorMath.h"

#include <cstdint>

constexpr int32_t kLookColourCount = 45;

bool GetLookColourPair0(int32_t id, S_VECTOR4& a, S_VECTOR4& b);
bool GetLookColourPair1(int32_t id, S_VECTOR4& a, S_VECTOR4& b);
bool GetLookColour2(int32_t id, S_VECTOR4& a);
