/*
 * Picks a fixed offset by body variant and index, then turns it about the y axis by the heading;
 * the height is left as it is.
 */
#include "Client/Actor/LocalPlayer/FrontProbeOffset.h"

#include <cmath>

namespace {

struct S_PROBE_OFFSET {
    float x, y, z;
};

// By index, for variants 0 and 1.
constexpr S_PROBE_OFFSET kFrontProbeOffsets[11][2] = {
    {{-103.23f, 13.15f, 45.23f}, {-103.16f, 9.64f, 45.23f}},
    {{-103.23f, 13.15f, 45.23f}, {-103.16f, 9.64f, 45.23f}},
    {{-103.23f, 13.15f, 45.23f}, {-103.16f, 9.64f, 45.23f}},
    {{56.83f, 19.14f, 7.37f}, {56.83f, 11.96f, 7.37f}},
    {{-6.81f, 15.2f, -166.41f}, {-4.95f, 11.78f, -149.32f}},
    {{-10.93f, 18.28f, -115.17f}, {-13.64f, 13.23f, -98.84f}},
    {{95.37f, 12.38f, -129.1f}, {83.93f, 9.77f, -113.61f}},
    {{95.37f, 12.38f, -129.1f}, {83.93f, 6.99f, -113.61f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{65.64f, 22.19f, -61.54f}, {84.69f, 12.69f, -61.54f}},
    {{65.64f, 22.19f, -61.54f}, {84.69f, 12.69f, -61.54f}},
};

} // namespace

void FrontProbeOffset(S_VECTOR4& out, int32_t variant, int32_t index, int32_t heading)
{
    // A refused variant or index gives w = 0 and an accepted one w = 1, which tells a refusal from
    // entry 8, whose offset is zero too.
    if (variant < 0 || variant > 1 || index < 0 || index > 10) {
        out = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const S_PROBE_OFFSET& o = kFrontProbeOffsets[index][variant];
    // The same turn as the model's facing: heading 0 leaves the offset as it is, heading -45
    // turns its +z onto +x.
    const float angle = -static_cast<float>(heading) * 3.14159265f / 90.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Heading 45 makes the angle -90 degrees, so c is 0 and s is -1: entry 3 of variant 0 becomes
    // about (-7.37, 19.14, 56.83).
    out = {o.x * c + o.z * s, o.y, -o.x * s + o.z * c, 1.0f};
}
