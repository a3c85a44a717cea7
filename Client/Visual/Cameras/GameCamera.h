#pragma once
// The base of every camera the game renders through: the engine camera plus a game clip range
// scaled by a distance factor, six frustum planes with a sphere and a box test, and the
// screen-to-world picking ray. The camera task owns seven of them (slot 0 the follow camera,
// slots 1 to 6 the special cameras) and deletes them through the virtual destructor.
#include <cstdint>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Base/VectorMath.h"

// Frustum test results.
enum EFrustumTest : int32_t {
    FRUSTUM_OUTSIDE = 0,
    FRUSTUM_INSIDE = 1,
    FRUSTUM_INTERSECTING = 2,
};

// Planes in the order left, right, top, bottom, near, far.
constexpr int kFrustumPlaneCount = 6;

// Divides a plane (a, b, c, d) by the length of its normal, in float32 throughout. A plane whose
// normal has length 0 is left as it is (no valid projection makes one).
void NormalizePlane(float plane[4]);
// (a not below 0) x 4 + (b not below 0) x 2 + (c not below 0); -0.0 counts as not below 0.
int32_t PlaneSignCode(float a, float b, float c);

class CGameCamera : public qel2::CCamera {
public:
    // Near 50, far 40000, distance factor 1, moved 1; the engine camera is set up looking from
    // (0, 0, -16001) at the origin with a 35-degree field of view and aspect 1; planes zero.
    // The owner sets the aspect to the back buffer's afterwards.
    CGameCamera();
    ~CGameCamera() override;

    // The engine camera's two-flag matrix update stays reachable beside the per-frame update.
    // A subclass that overrides Update(float) hides it again; UpdateMatrices is the same call
    // under a name no override hides.
    using qel2::CCamera::Update;
    bool UpdateMatrices(bool forceView, bool forceProjection)
    {
        return qel2::CCamera::Update(forceView, forceProjection);
    }

    // Slot 6: per-frame update. The base applies the clip range and returns 0 (dt ignored);
    // the follow camera returns its moved flag.
    virtual int32_t Update(float dt);
    // Slot 7.
    virtual void Rotate(float pitchDelta, float yawDelta) = 0;
    // Slot 8: the two integers are ignored by every camera.
    virtual void Zoom(float delta, int32_t unused1, int32_t unused2) = 0;
    // Slot 9: the character cameras frame the actor and answer their matrix update's result.
    virtual int32_t SetTarget(int32_t id, int32_t flag) = 0;
    // Slot 10: the base does nothing.
    virtual void SetUserPair(int32_t a, int32_t b);
    // Slot 11: the base answers 0.
    virtual int32_t GetUserPairFirst();

    // Engine near/far = (near, near + (far - near) x distance factor); marks the projection dirty.
    void ApplyClipRange();

    // Rebuilds the planes and their sign indices from the current view-projection matrix;
    // callers run it right after the matrix update and pass 1 (normalise the planes).
    void UpdateFrustum(int32_t normalize);
    // FRUSTUM_OUTSIDE, FRUSTUM_INSIDE or FRUSTUM_INTERSECTING.
    int32_t TestSphere(float radius, const S_VECTOR4& centre) const;
    int32_t TestBox(float xMin, float xMax, float yMin, float yMax, float zMin, float zMax) const;

    // Unit world direction of the ray through the back-buffer pixel (x, y) of a back buffer of
    // the given size; w comes from the transformed far point. A zero width or height gives the
    // zero vector.
    S_VECTOR4* GetPickingRay(float x, float y, uint32_t backBufferWidth, uint32_t backBufferHeight,
                             S_VECTOR4* out) const;
    // The same with the back-buffer size of the graphics device; without a device the ray is
    // the zero vector (nothing can be picked).
    S_VECTOR4* GetPickingRay(float x, float y, S_VECTOR4* out) const;

    // The game clip range (before the distance factor) and the factor itself.
    float GetGameNear() const { return m_fNear; }
    float GetGameFar() const { return m_fFar; }
    void SetGameClipRange(float zn, float zf)
    {
        m_fNear = zn;
        m_fFar = zf;
    }
    float GetDistanceFactor() const { return m_fDistanceFactor; }
    void SetDistanceFactor(float factor) { m_fDistanceFactor = factor; }
    // 1 when the eye moved noticeably in the last update (the follow camera keeps it).
    int32_t GetMoved() const { return m_nMoved; }

    const S_VECTOR4& GetPlane(int index) const { return m_aPlanes[index]; }
    int32_t GetPlaneSign(int index) const { return m_anPlaneSign[index]; }

protected:
    S_VECTOR4 m_aPlanes[kFrustumPlaneCount];  // (a, b, c, d), outward normals, world space
    int32_t m_anPlaneSign[kFrustumPlaneCount];  // 4 (a >= 0) + 2 (b >= 0) + (c >= 0)
    float m_fNear;
    float m_fFar;
    float m_fDistanceFactor;
    int32_t m_nMoved;
};
