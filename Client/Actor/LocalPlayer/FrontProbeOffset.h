#pragma once
// The point in front of a character where its own-player probes look: a per-body offset turned
// by the character's heading.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

// The offset of entry index (0..10) of body variant 0 or 1, rotated about y by the heading
// (units of 2 degrees); (0, 0, 0, 0) for any other variant or index.
void FrontProbeOffset(S_VECTOR4& out, int32_t variant, int32_t index, int32_t heading);
