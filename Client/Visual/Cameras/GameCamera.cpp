/*
 * Gives the game's cameras their clip range, visibility tests and picking ray. ApplyClipRange
 * hands the scaled range to the engine camera, the matrix update turns pose and range into the
 * view-projection matrix, UpdateFrustum cuts six planes out of it, and TestSphere and TestBox read
 * those planes. The tests therefore answer for the last UpdateFrustum call, not for a pose changed
 * since. The picking ray uses no planes, only the engine camera's view matrix, lens and clip
 * distances.
 */
#include "Client/Visual/Cameras/GameCamera.h"

#include "Client/Render/GraphicsState.h"

#include <cmath>

#include "Client/3D_Engine/Scene/EngineMath.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Corner index (0 = minimum, 1 = maximum) per axis that lies furthest inside a plane, by the
// plane's sign index 4 (a >= 0) + 2 (b >= 0) + (c >= 0).
constexpr int kInnerCorner[8][3] = {
    {1, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
};

// The back-buffer size of the graphics device's present parameters, from the graphics task.
bool GetDeviceBackBufferSize(uint32_t* width, uint32_t* height)
{
    return GetGraphicsState().GetBackBufferSize(*width, *height);
}

}  // namespace

CGameCamera::CGameCamera()
    : m_aPlanes{}, m_anPlaneSign{}, m_fNear(50.0f), m_fFar(40000.0f), m_fDistanceFactor(1.0f),
      m_nMoved(1)
{
    const S_VECTOR4 eye = {0.0f, 0.0f, -16001.0f, 1.0f};
    const S_VECTOR4 target = {0.0f, 0.0f, 0.0f, 1.0f};
    Setup(eye, target, *qel2::GetUpVector(), 0.0f, 35.0f * kDegreesToRadians, 50.0f, 40000.0f,
          1.0f, 1.0f);
    // Until the first UpdateFrustum the zero planes reject nothing: a sphere of radius 0 or more
    // counts as intersecting and a box as inside.
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        m_aPlanes[i] = S_VECTOR4{};
        m_anPlaneSign[i] = 0;
    }
}

CGameCamera::~CGameCamera() = default;

int32_t CGameCamera::Update(float)
{
    ApplyClipRange();
    return 0;
}

void CGameCamera::SetUserPair(int32_t, int32_t)
{
}

int32_t CGameCamera::GetUserPairFirst()
{
    return 0;
}

void CGameCamera::ApplyClipRange()
{
    // The factor scales the depth beyond the near plane: 50 and 40000 with factor 0.85 give a far
    // distance of 50 + 39950 x 0.85 = 34007.5.
    SetClipRange(m_fNear, m_fNear + (m_fFar - m_fNear) * m_fDistanceFactor);
}

void NormalizePlane(float plane[4])
{
    const float sum = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
    const float length = std::sqrt(sum);
    // A degenerate plane stays as it is: dividing by its zero length would fill it with NaN.
    if (!(length > 0.0f))
        return;
    // The fourth term is divided too, so that the plane equation gives a true distance, which
    // TestSphere compares with a radius.
    for (int k = 0; k < 4; ++k)
        plane[k] = plane[k] / length;
}

int32_t PlaneSignCode(float a, float b, float c)
{
    // Example: (-0.5, 0, 0.8) gives 0 + 2 + 1 = 3, and row 3 of kInnerCorner picks maximum x,
    // minimum y and minimum z.
    return (a >= 0.0f ? 4 : 0) + (b >= 0.0f ? 2 : 0) + (c >= 0.0f ? 1 : 0);
}

void CGameCamera::UpdateFrustum(int32_t normalize)
{
    const S_MATRIX44& m = mViewProjection;
    // r[i] is column i of the view-projection matrix.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r[i][k] = m.m[k][i];

    // Stored negated, so the normals point out of the frustum.
    float planes[kFrustumPlaneCount][4];
    for (int k = 0; k < 4; ++k) {
        planes[0][k] = -(r[3][k] + r[0][k]);  // left
        planes[1][k] = -(r[3][k] - r[0][k]);  // right
        planes[2][k] = -(r[3][k] - r[1][k]);  // top
        planes[3][k] = -(r[3][k] + r[1][k]);  // bottom
        // Clip depth runs from 0 to w, so the near plane is column 2 alone, without the w column
        // the other planes need.
        planes[4][k] = -r[2][k];              // near
        planes[5][k] = -(r[3][k] - r[2][k]);  // far
    }

    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        float* p = planes[i];
        if (normalize != 0)
            NormalizePlane(p);
        m_aPlanes[i] = S_VECTOR4{p[0], p[1], p[2], p[3]};
        m_anPlaneSign[i] = PlaneSignCode(p[0], p[1], p[2]);
    }
}

int32_t CGameCamera::TestSphere(float radius, const S_VECTOR4& centre) const
{
    int32_t result = FRUSTUM_INSIDE;
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        const S_VECTOR4& p = m_aPlanes[i];
        const float d = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        // The normals point outwards, so a positive d lies outside. With radius 10, d = 12 rejects
        // at once, d = -4 marks a crossing that a later plane can still turn into a rejection, and
        // d = -15 is wholly inside this plane.
        if (d > radius)
            return FRUSTUM_OUTSIDE;
        if (d >= -radius)
            result = FRUSTUM_INTERSECTING;
    }
    return result;
}

int32_t CGameCamera::TestBox(float xMin, float xMax, float yMin, float yMax, float zMin,
                             float zMax) const
{
    const float xs[2] = {xMin, xMax};
    const float ys[2] = {yMin, yMax};
    const float zs[2] = {zMin, zMax};
    int32_t result = FRUSTUM_INSIDE;
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        const S_VECTOR4& p = m_aPlanes[i];
        const int* corner = kInnerCorner[m_anPlaneSign[i] & 7];
        const int xi = corner[0];
        const int yi = corner[1];
        const int zi = corner[2];
        // If even the innermost corner is beyond the plane, the whole box is. The opposite corner,
        // tested next, shows whether the box straddles it. Each minimum must not exceed its
        // maximum, or the corners swap roles.
        if (p.x * xs[xi] + p.y * ys[yi] + p.z * zs[zi] > -p.w)
            return FRUSTUM_OUTSIDE;
        if (p.x * xs[1 - xi] + p.y * ys[1 - yi] + p.z * zs[1 - zi] > -p.w)
            result = FRUSTUM_INTERSECTING;
    }
    return result;
}

S_VECTOR4* CGameCamera::GetPickingRay(float x, float y, uint32_t backBufferWidth,
                                      uint32_t backBufferHeight, S_VECTOR4* out) const
{
    // The screen point is divided by the half sizes: an empty back buffer would divide by zero,
    // so it gives a zero ray.
    if (backBufferWidth == 0 || backBufferHeight == 0) {
        *out = S_VECTOR4{};
        return out;
    }
    const float t = std::tan(fFov * 0.5f);
    // Maps pixels to the view plane at depth 1. On an 800-pixel width, x = 600 gives 600 / 400 - 1
    // = 0.5, half way to the right edge. The vertical term is reversed because pixel rows count
    // downwards.
    const float u = (x / (static_cast<float>(backBufferWidth) * 0.5f) - 1.0f) * t * fAspect;
    const float v = t * (1.0f - y / (static_cast<float>(backBufferHeight) * 0.5f));

    const S_VECTOR4 nearView = {u * fNear, v * fNear, -fNear, 1.0f};
    const S_VECTOR4 farView = {u * fFar, v * fFar, -fFar, 1.0f};
    S_MATRIX44 viewInverse;
    InvertMatrix44(&viewInverse, mView);
    S_VECTOR4 nearWorld;
    S_VECTOR4 farWorld;
    Vec4Transform(&nearWorld, viewInverse, nearView);
    Vec4Transform(&farWorld, viewInverse, farView);

    S_VECTOR4 ray = {farWorld.x - nearWorld.x, farWorld.y - nearWorld.y, farWorld.z - nearWorld.z,
                     farWorld.w};
    Vec4NormalizeXYZ(out, ray);
    return out;
}

S_VECTOR4* CGameCamera::GetPickingRay(float x, float y, S_VECTOR4* out) const
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!GetDeviceBackBufferSize(&width, &height)) {
        *out = S_VECTOR4{};
        return out;
    }
    return GetPickingRay(x, y, width, height, out);
}
