#pragma once
// Places in the character scenes, computed from two fixed points A and B of the scene and an
// offset: the direction A - B on the ground gives the frame, the offset a lateral and a depth
// distance from B and a yaw in degrees.
#include "Client/Base/VectorMath.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

struct S_SCENE_OFFSET {
    float fLateral;
    float fDepth;
    float fYaw;
};

// The place of the offset in the frame of A and B (each {x, y, z}).
S_SCENE_PLACE ComputeScenePlace(const float a[3], const float b[3], const S_SCENE_OFFSET& offset);

// The select scene's slot positions: 0 to 2 the row, 3 the selected character's place in front.
constexpr int32_t kSelectPlaceCount = 4;
S_SCENE_PLACE GetSelectPlace(int32_t position);
// A place as a model takes it: the position with w = 1, and the unit direction of its facing
// (one of the 180 two-degree steps; a facing outside them wraps into them) with w = 0.
void GetScenePlaceVectors(const S_SCENE_PLACE& place, S_VECTOR4& position, S_VECTOR4& direction);

// The make scene: preset k (0 to 7) in its row, and the make point where the chosen preset and
// the variant actors stand.
S_SCENE_PLACE GetPresetPlace(int32_t preset);
S_SCENE_PLACE GetMakePlace();
