#pragma once
// What lies under a screen point: the kinds of hit, the result the user interface gets, and the
// game's picking services the graphics task asks (installed at game set-up).
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

enum EPickCategory : int32_t {
    PICK_ACTORS = 0,
    PICK_NONE = 1,
    PICK_FIELD_OBJECTS = 2,
    PICK_UNUSED = 3,
    PICK_GROUND = 4,
    PICK_NOTHING = 5, // the result kind when nothing was hit
    PICK_CATEGORY_COUNT = 5,
};

struct S_PICK_RESULT {
    int32_t nKind; // +0  the category hit, 5 for nothing
    int32_t nId;   // +4
    int32_t nX;    // +8  position, truncated
    int32_t nY;    // +12
    int32_t nZ;    // +16
    float fNx;     // +20 normal
    float fNy;     // +24
    float fNz;     // +28
};
static_assert(sizeof(S_PICK_RESULT) == 32, "pick result size");

struct S_SCREEN_PICK_HIT {
    bool bHit = false;
    int32_t nId = 0;
    S_VECTOR4 vPosition = {};
    S_VECTOR4 vNormal = {};
};

class IScreenPicking {
public:
    virtual ~IScreenPicking() = default;
    // The ray through a screen point from the camera of a slot; false without that camera.
    virtual bool GetPickingRay(int32_t slot, int32_t x, int32_t y, S_VECTOR4& eye, S_VECTOR4& direction) = 0;
    // Whether a category has a tester, and that tester's answer for a ray.
    virtual bool HasTester(int32_t category) = 0;
    virtual void Test(int32_t category, const S_VECTOR4& eye, const S_VECTOR4& direction, S_SCREEN_PICK_HIT& hit) = 0;
    // The ground height and normal under a point; false when there is no ground.
    virtual bool GetGroundHeight(const S_VECTOR4& point, float& height, S_VECTOR4& normal) = 0;
};
