#pragma once
// The game's screen-picking services for the graphics task: the ray through a screen point from
// the camera of a slot, the actor models (nearest first), the field's terrain under its placed
// objects, the map blocks' ground along the ray and the ground height under a point.
#include "Client/Render/ScreenPicking.h"

class CGameCamera;

class CGameScreenPicking : public IScreenPicking {
public:
    using CameraLookup = CGameCamera* (*)(int32_t slot);

    // Null puts the camera task's slots back.
    void SetCameraLookup(CameraLookup lookup) { m_pfnCamera = lookup; }

    bool GetPickingRay(int32_t slot, int32_t x, int32_t y, S_VECTOR4& eye, S_VECTOR4& direction) override;
    bool HasTester(int32_t category) override;
    void Test(int32_t category, const S_VECTOR4& eye, const S_VECTOR4& direction, S_SCREEN_PICK_HIT& hit) override;
    bool GetGroundHeight(const S_VECTOR4& point, float& height, S_VECTOR4& normal) override;

private:
    CameraLookup m_pfnCamera = nullptr;
    // The screen point of the ray asked for last: the actor test also looks at name rectangles.
    S_VECTOR4 m_vScreenPoint = {};
};

// The program's one, installed into the graphics task at game set-up.
extern CGameScreenPicking g_GameScreenPicking;
