/*
 * Turns a camera record into the ordinary camera matrices plus a perspective projection divided
 * throughout by the far distance.
 */
#include "Client/3D_Engine/Effect/EffectCamera.h"

#include <cmath>
#include <cstring>

namespace qel2 {

void CEffectCameraQEL2::SetCamera(const S_CAMERA* camera)
{
    if (!camera)
        return;
    static_cast<S_CAMERA&>(*this) = *camera;
    // Must precede the multiplication below, which reads mView.
    Update(true, true);
    const float n = fNear;
    const float f = fFar;
    const float h = f * std::tan(fFov * 0.5f);
    std::memset(&m_mDepthProjection, 0, sizeof(m_mDepthProjection));
    m_mDepthProjection.m[0][0] = 1.0f / (fAspect * h);
    m_mDepthProjection.m[1][1] = 1.0f / h;
    // With near 1 and far 101, view z -1 gives depth -1/101 over w 1/101, so -1; view z -101 gives
    // 1 over 1.
    m_mDepthProjection.m[2][2] = -(f + n) / (f * (f - n));
    m_mDepthProjection.m[2][3] = -1.0f / f;
    m_mDepthProjection.m[3][2] = (n * -2.0f) / (f - n);
    // The view (with roll) applies first.
    MatrixMultiply(&m_mDepthViewProjection, m_mDepthProjection, mView);
}

// Guards the divisors of SetCamera, which does not call it; NaN fails too.
bool CEffectCameraQEL2::IsUsable(const S_CAMERA& camera)
{
    const float t = std::tan(camera.fFov * 0.5f);
    return camera.fNear > 0.0f && camera.fFar > camera.fNear && std::isfinite(camera.fFar) && t != 0.0f &&
           std::isfinite(t) && camera.fAspect != 0.0f && std::isfinite(camera.fAspect);
}

} // namespace qel2
