#pragma once
// The distance-sorted base of every scene model: its kind, its distance to the camera with the
// level code the render queues sort by, its position and facing.
#include <cfloat>
#include <cstdint>

#include "Client/Base/VectorMath.h"

class IActorCamera;

class CModelPlacement {
public:
    virtual ~CModelPlacement() = default;
    // Distance from the camera eye and its level trunc(distance / far x 1024), at most 1023;
    // without a camera the largest float and level 1023.
    void UpdateCameraDistance(const IActorCamera* camera);
    // The same measurement from an eye and far distance already read from the camera (a pass
    // over many models reads them once); returns the squared distance it took the root of.
    // Models measure from their own point (actor models from their reference point).
    virtual float SetCameraDistance(const S_VECTOR4& eye, float farDistance);

    int32_t m_nModelKind = 0;
    float m_fCameraDistance = FLT_MAX;
    uint32_t m_nDistanceLevel = 1023;
    S_VECTOR4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_vFacing = {0.0f, 0.0f, 1.0f, 1.0f};

protected:
    // The measurement from a point.
    float MeasureFrom(const S_VECTOR4& point, const S_VECTOR4& eye, float farDistance);
};
