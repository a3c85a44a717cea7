#pragma once
// What the actor task, the characters and the actor models read of the current game camera: its
// eye, its far distance, its frustum sphere test, its slot and its matrices. The camera side
// implements it and the game set-up installs it; tests install their own. With nothing installed there is no camera.
#include <cstdint>

#include "Client/Base/VectorMath.h"

class IActorCamera {
public:
    virtual ~IActorCamera() = default;

    // False while no current camera exists (the other answers are then meaningless).
    virtual bool HasCamera() const { return false; }
    virtual S_VECTOR4 GetEye() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    virtual float GetFarDistance() const { return 0.0f; }
    // 0 outside the frustum, 1 inside, 2 intersecting.
    virtual int32_t TestSphere(float /*radius*/, const S_VECTOR4& /*centre*/) const { return 0; }
    // The current camera slot (0 the follow camera, 1..6 the special cameras, 7 none).
    virtual int32_t GetCameraSlot() const { return 7; }
    // The current camera's view and view-projection matrices; false without a camera.
    virtual bool GetViewMatrix(S_MATRIX44& /*out*/) const { return false; }
    virtual bool GetViewProjection(S_MATRIX44& /*out*/) const { return false; }
    // The follow camera follows the actor of the id from now on (nothing without a camera).
    virtual void FollowActor(int32_t /*id*/) {}
    // The field's pick along a direction from the current camera's eye: 1 with the hit block's
    // id, 0 when it hits nothing (or there is no field or camera).
    virtual int32_t PickRay(const S_VECTOR4& /*direction*/, int32_t& /*blockId*/) const { return 0; }
};

// The installed camera; never null (no camera when none is installed).
IActorCamera& GetActorCamera();
// Installs the camera (null restores the default); returns the previous one (null for the default).
IActorCamera* SetActorCamera(IActorCamera* pCamera);
