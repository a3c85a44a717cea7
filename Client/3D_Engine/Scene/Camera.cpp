/*
 * Keeps a camera record and turns it into view, projection and combined matrices. Setters store
 * values and mark what became stale; Update then rebuilds the marked or forced parts and
 * multiplies them together. The attachment methods let other objects hang on the camera as on a
 * model node. They read the view matrix as last built, so Update has to run after a change before
 * they are asked.
 */
#include "Client/3D_Engine/Scene/Camera.h"

#include <cmath>

#include "Client/3D_Engine/Scene/EngineMath.h"

namespace qel2 {

// The record starts zeroed so that a camera read before its first Setup holds defined values.
CCamera::CCamera() : S_CAMERA{}, m_nViewDirty(0), m_nProjectionDirty(0)
{
}

CCamera::CCamera(const S_CAMERA& record) : S_CAMERA(record), m_nViewDirty(1), m_nProjectionDirty(1)
{
}

// The attachment base starts fresh and is not copied. Unlike this constructor, the defaulted
// assignment copies the dirty flags as they stand.
CCamera::CCamera(const CCamera& other)
    : IModelAttachment(), S_CAMERA(other), m_nViewDirty(1), m_nProjectionDirty(1)
{
}

void CCamera::Set(const S_VECTOR4& eye, const S_VECTOR4& target, const S_VECTOR4& up, float roll,
                  float fov, float zn, float zf, float aspect)
{
    vEye = eye;
    vTarget = target;
    vUp = up;
    fRoll = roll;
    fFov = fov;
    fNear = zn;
    fFar = zf;
    fAspect = aspect;
    m_nViewDirty = 1;
    m_nProjectionDirty = 1;
}

void CCamera::Setup(const S_VECTOR4& eye, const S_VECTOR4& target, const S_VECTOR4& up,
                    float roll, float fov, float zn, float zf, float aspect, float scale)
{
    fOrthoZoom = 1.0f;
    Set(eye, target, up, roll, fov, zn, zf, aspect);
    fSetupScale = scale;
    // No forcing is needed because Set has marked both parts. The orthographic flag is left alone,
    // so Setup builds whichever projection it selects.
    Update(false, false);
}

void CCamera::SetFov(float fov)
{
    fFov = fov;
    m_nProjectionDirty = 1;
}

void CCamera::SetAspect(float aspect)
{
    fAspect = aspect;
    m_nProjectionDirty = 1;
}

void CCamera::SetClipRange(float zn, float zf)
{
    fNear = zn;
    fFar = zf;
    m_nProjectionDirty = 1;
}

bool CCamera::Update(bool forceView, bool forceProjection)
{
    bool rebuilt = false;
    if (m_nViewDirty != 0 || forceView) {
        m_nViewDirty = 0;
        BuildView();
        rebuilt = true;
    }
    if (m_nProjectionDirty != 0 || forceProjection) {
        m_nProjectionDirty = 0;
        BuildProjection();
        rebuilt = true;
    }
    if (!rebuilt)
        return false;
    // MatrixMultiply applies its third argument first: view, then projection.
    MatrixMultiply(&mViewProjection, mProjection, mView);
    return true;
}

void CCamera::BuildView()
{
    MatrixLookAtRH(&mLookAt, vEye, vTarget, vUp);
    // The roll is applied after the look-at, in view space, so it turns the picture about the
    // viewing axis without moving the eye.
    if (fRoll != 0.0f)
        MatrixMultiplyRotationZ(&mView, mLookAt, -fRoll);
    else
        mView = mLookAt;
}

// The orthographic form also depends on the eye and target, so code that writes those fields
// directly must force the projection as well as the view.
void CCamera::BuildProjection()
{
    if (nOrthographic == 0) {
        MatrixPerspectiveFovRH(&mProjection, fFov, fAspect, fNear, fFar);
        return;
    }
    // The orthographic view keeps the framing the perspective one has at the target's distance.
    const float dx = vTarget.x - vEye.x;
    const float dy = vTarget.y - vEye.y;
    const float dz = vTarget.z - vEye.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // At distance 10 and a field of view of 90 degrees the height is 2 * 10 * 1 = 20; aspect 1.5
    // makes the width 30.
    const float height = 2.0f * distance * std::tan(fFov * 0.5f);
    const float width = height * fAspect;
    MatrixOrthoRH(&mProjection, width, height, fNear, fFar, fOrthoZoom);
}

S_MATRIX44* CCamera::GetWorldMatrix(S_MATRIX44* out) const
{
    MatrixTransposeRotation(out, mView);
    // Row 3 is written after the transpose, which resets it. The eye's w lands in the corner
    // element, so it has to be 1 for an ordinary affine matrix.
    out->m[3][0] = vEye.x;
    out->m[3][1] = vEye.y;
    out->m[3][2] = vEye.z;
    out->m[3][3] = vEye.w;
    return out;
}

S_MATRIX44* CCamera::GetNodeMatrix(int32_t, S_MATRIX44* out)
{
    return GetWorldMatrix(out);
}

S_MATRIX44* CCamera::GetNodeInverseMatrix(int32_t, S_MATRIX44* out)
{
    *out = mView;
    return out;
}

S_MATRIX44* CCamera::TransformByNode(int32_t, S_MATRIX44* out, const S_MATRIX44& local)
{
    S_MATRIX44 world;
    GetWorldMatrix(&world);
    // local first, then the camera's world matrix.
    return MatrixMultiply(out, world, local);
}

S_MATRIX44* CCamera::GetNodeRestMatrix(int32_t, S_MATRIX44* out)
{
    return GetWorldMatrix(out);
}

const S_MATRIX44* CCamera::FindNodeMatrix(int32_t)
{
    return nullptr;
}

}  // namespace qel2
