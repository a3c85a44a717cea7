#pragma once
// The camera of the effect display list: an engine camera that also keeps a projection whose
// fourth clip coordinate is the view depth divided by the far distance, and the view matrix
// times that projection. Effect positions projected with it carry a depth of 0 at the eye and 1
// at the far plane, ready for sorting and size tests.
#include "Client/3D_Engine/Scene/Camera.h"

namespace qel2 {

class CEffectCameraQEL2 : public CCamera {
public:
    CEffectCameraQEL2() = default;

    // Copies the record, rebuilds the camera's matrices and derives the depth projection and
    // the depth view-projection. Null changes nothing.
    void SetCamera(const S_CAMERA* camera);

    const S_MATRIX44& GetDepthProjection() const { return m_mDepthProjection; }
    const S_MATRIX44& GetDepthViewProjection() const { return m_mDepthViewProjection; }

    // Whether the depth projection of the record is defined: near above 0, far beyond near, a
    // field of view with a non-zero tangent and a non-zero aspect.
    static bool IsUsable(const S_CAMERA& camera);

protected:
    S_MATRIX44 m_mDepthProjection;
    S_MATRIX44 m_mDepthViewProjection;
};

// The display list's instance.
class CEffectCamera : public CEffectCameraQEL2 {
};

} // namespace qel2
