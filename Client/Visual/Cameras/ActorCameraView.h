#pragma once
// The current game camera as the actor task and the characters read it (the camera task's
// slot that the scene render task names), and the follow camera's attachment to an actor.
#include "Client/Actor/ActorCamera.h"

class CActor;

class CActorCameraView : public IActorCamera {
public:
    bool HasCamera() const override;
    S_VECTOR4 GetEye() const override;
    float GetFarDistance() const override;
    int32_t TestSphere(float radius, const S_VECTOR4& centre) const override;
    int32_t GetCameraSlot() const override;
    bool GetViewMatrix(S_MATRIX44& out) const override;
    bool GetViewProjection(S_MATRIX44& out) const override;
    void FollowActor(int32_t id) override;
    int32_t PickRay(const S_VECTOR4& direction, int32_t& blockId) const override;
};

extern CActorCameraView g_ActorCameraView;

// When game camera 0 exists it follows the actor at once with its two follow switches set.
void AttachFollowCamera(const CActor& actor);
