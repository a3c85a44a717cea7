/*
 * Turns a pair of fixed scene points and an offset into a standing place with a two-degree facing
 * step. The select, preset and make lookups choose the points and the offset, then all go through
 * ComputeScenePlace. An index outside its range falls back to a fixed entry instead of failing.
 * GetScenePlaceVectors later turns such a place into vectors.
 */
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"

#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSelectA[3] = {30445.0f, 315.0f, 20112.0f};
constexpr float kSelectB[3] = {30029.0f, 285.0f, 19895.0f};
constexpr S_SCENE_OFFSET kSelectOffsets[kSelectPlaceCount] = {
    {140.0f, -750.0f, -7.0f}, {240.0f, -750.0f, -15.0f}, {340.0f, -750.0f, 0.0f}, {0.0f, -50.0f, 0.0f}};
constexpr float kPresetA[3] = {25702.0f, 231.0f, 20061.0f};
constexpr float kPresetB[3] = {24726.0f, 220.0f, 20404.0f};
constexpr float kMakeA[3] = {25344.0f, 215.0f, 20187.0f};
constexpr float kMakeB[3] = {24726.0f, 200.0f, 20404.0f};
constexpr S_SCENE_OFFSET kMakeOffset = {105.0f, 120.0f, -10.0f};

} // namespace

S_SCENE_PLACE ComputeScenePlace(const float a[3], const float b[3], const S_SCENE_OFFSET& offset)
{
    float ux = a[0] - b[0];
    float uz = a[2] - b[2];
    const float length = std::sqrt(ux * ux + uz * uz);
    if (length > 0.0f) {
        ux /= length;
        uz /= length;
    } else {
        // A and B on one vertical: the frame looks along +z.
        ux = 0.0f;
        uz = 1.0f;
    }
    S_SCENE_PLACE place;
    // The lateral axis (uz, -ux) is the depth axis turned a quarter on the ground. The height is
    // that of B alone; A's is ignored.
    place.x = b[0] + offset.fDepth * ux + offset.fLateral * uz;
    place.y = b[1];
    place.z = b[2] + offset.fDepth * uz - offset.fLateral * ux;
    // The cast drops the fraction of the heading. Select position 0: heading 62.4 becomes 62, u =
    // 7 - 62 = -55, half of it cut to -27, plus 90 gives facing 63.
    const int32_t heading = static_cast<int32_t>(std::atan2(ux, uz) * 180.0f / kPi);
    float u = -offset.fYaw - static_cast<float>(heading);
    while (u > 180.0f)
        u -= 360.0f;
    while (u < -180.0f)
        u += 360.0f;
    // u lies in -180 to 180 here, so the sum lies in 0 to 180, and the modulo folds 180 onto step
    // 0.
    place.nFacing = (static_cast<int32_t>(u / 2.0f) + 90) % 180;
    return place;
}

S_SCENE_PLACE GetSelectPlace(int32_t position)
{
    if (position < 0 || position >= kSelectPlaceCount)
        position = kSelectPlaceCount - 1;
    return ComputeScenePlace(kSelectA, kSelectB, kSelectOffsets[position]);
}

void GetScenePlaceVectors(const S_SCENE_PLACE& place, S_VECTOR4& position, S_VECTOR4& direction)
{
    // A negative facing becomes step 0, because % would keep its sign and index before the table.
    const int32_t facing = place.nFacing < 0 ? 0 : place.nFacing % 180;
    position = {place.x, place.y, place.z, 1.0f};
    DirVec4FromMilli(&direction, g_anDirectionTableMilli[facing]);
    direction.w = 0.0f;
}

S_SCENE_PLACE GetPresetPlace(int32_t preset)
{
    if (preset < 0 || preset >= kCharacterPresetCount)
        preset = 0;
    const S_CHARACTER_PRESET& row = g_aCharacterPresets[preset];
    const S_SCENE_OFFSET offset = {static_cast<float>(row.nLateral), static_cast<float>(row.nDepth),
                                   static_cast<float>(row.nYaw)};
    return ComputeScenePlace(kPresetA, kPresetB, offset);
}

S_SCENE_PLACE GetMakePlace()
{
    return ComputeScenePlace(kMakeA, kMakeB, kMakeOffset);
}
