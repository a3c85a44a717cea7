#pragma once
// The six planes of a camera's view-projection (left, right, top, bottom, near, far; normals
// pointing out) with the sphere and box tests the field passes cull with.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {
struct S_CAMERA;
}

enum EViewTest : int32_t {
    VIEW_OUTSIDE = 0,
    VIEW_INSIDE = 1,
    VIEW_INTERSECTING = 2,
};

class CViewFrustum {
public:
    CViewFrustum() = default;
    // Planes of the camera's current view-projection matrix, normalised.
    explicit CViewFrustum(const qel2::S_CAMERA& camera);

    int32_t TestSphere(const S_VECTOR4& centre, float radius) const;
    int32_t TestBox(const S_VECTOR4& boxMin, const S_VECTOR4& boxMax) const;

private:
    S_VECTOR4 m_aPlanes[6] = {};
};
