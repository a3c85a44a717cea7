/*
 * Turns a camera's view-projection matrix into six clip planes and sorts spheres and boxes into
 * outside, inside or intersecting. The constructor fills m_aPlanes once and both tests only read
 * it, so a camera that has moved needs a new object. Normals point out of the view, so a positive
 * distance means outside, and the first plane with the whole shape beyond it ends the test.
 */
#include "Client/Render/ViewFrustum.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"

CViewFrustum::CViewFrustum(const qel2::S_CAMERA& camera)
{
    const S_MATRIX44& m = camera.mViewProjection;
    // c[i] is column i of the view-projection matrix; clip space z runs from 0 to w.
    float c[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            c[i][k] = m.m[k][i];
    float planes[6][4];
    for (int k = 0; k < 4; ++k) {
        planes[0][k] = -(c[3][k] + c[0][k]);
        planes[1][k] = -(c[3][k] - c[0][k]);
        planes[2][k] = -(c[3][k] - c[1][k]);
        planes[3][k] = -(c[3][k] + c[1][k]);
        planes[4][k] = -c[2][k];
        planes[5][k] = -(c[3][k] - c[2][k]);
    }
    for (int i = 0; i < 6; ++i) {
        const float* p = planes[i];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // TestSphere compares plane distances with a radius, so the normals need length 1. A zero
        // normal gives an all-zero plane instead of a division by zero.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        m_aPlanes[i] = S_VECTOR4{p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale};
    }
}

int32_t CViewFrustum::TestSphere(const S_VECTOR4& centre, float radius) const
{
    int32_t result = VIEW_INSIDE;
    for (const S_VECTOR4& p : m_aPlanes) {
        const float d = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        if (d > radius)
            return VIEW_OUTSIDE;
        // Only provisional: a later plane can still return outside.
        if (d >= -radius)
            result = VIEW_INTERSECTING;
    }
    return result;
}

int32_t CViewFrustum::TestBox(const S_VECTOR4& boxMin, const S_VECTOR4& boxMax) const
{
    int32_t result = VIEW_INSIDE;
    for (const S_VECTOR4& p : m_aPlanes) {
        // The corner deepest inside the plane and the one farthest out.
        const float inX = p.x >= 0.0f ? boxMin.x : boxMax.x;
        const float inY = p.y >= 0.0f ? boxMin.y : boxMax.y;
        const float inZ = p.z >= 0.0f ? boxMin.z : boxMax.z;
        if (p.x * inX + p.y * inY + p.z * inZ + p.w > 0.0f)
            return VIEW_OUTSIDE;
        // With plane (1, 0, 0, -10) and a box from x = 8 to 12, the inner corner gives -2 and this
        // outer one 2, so the box intersects.
        const float outX = p.x >= 0.0f ? boxMax.x : boxMin.x;
        const float outY = p.y >= 0.0f ? boxMax.y : boxMin.y;
        const float outZ = p.z >= 0.0f ? boxMax.z : boxMin.z;
        if (p.x * outX + p.y * outY + p.z * outZ + p.w > 0.0f)
            result = VIEW_INTERSECTING;
    }
    return result;
}
