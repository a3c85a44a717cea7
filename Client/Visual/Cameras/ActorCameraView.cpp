/*
 * Answers camera questions by looking up the current slot anew on each call, so no camera pointer
 * is kept past a camera set that the camera task replaces. The camera queries each have a fallback
 * for a missing camera. Following an actor goes straight to slot 0 instead, whichever slot is
 * being rendered, and the ray pick is handed to the field task.
 */
#include "Client/Visual/Cameras/ActorCameraView.h"

#include "Client/Actor/Actor.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Field/FieldTask.h"

CActorCameraView g_ActorCameraView;

namespace {
const CGameCamera* CurrentCamera()
{
    const int slot = g_SceneRenderTask.GetCameraSlot();
    if (slot < 0 || slot >= kCameraSlotCount)
        return nullptr;
    return g_CameraTask.GetCamera(slot);
}
} // namespace

bool CActorCameraView::HasCamera() const
{
    return CurrentCamera() != nullptr;
}

S_VECTOR4 CActorCameraView::GetEye() const
{
    const CGameCamera* camera = CurrentCamera();
    return camera ? camera->vEye : S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
}

float CActorCameraView::GetFarDistance() const
{
    const CGameCamera* camera = CurrentCamera();
    return camera ? camera->fFar : 0.0f;
}

int32_t CActorCameraView::TestSphere(float radius, const S_VECTOR4& centre) const
{
    const CGameCamera* camera = CurrentCamera();
    return camera ? camera->TestSphere(radius, centre) : FRUSTUM_OUTSIDE;
}

int32_t CActorCameraView::GetCameraSlot() const
{
    // 7 is one past the last valid slot, 6; it is also the answer when the slot is in range but
    // holds no camera.
    return CurrentCamera() ? g_SceneRenderTask.GetCameraSlot() : 7;
}

bool CActorCameraView::GetViewMatrix(S_MATRIX44& out) const
{
    const CGameCamera* camera = CurrentCamera();
    if (!camera)
        return false;
    out = camera->mView;
    return true;
}

bool CActorCameraView::GetViewProjection(S_MATRIX44& out) const
{
    const CGameCamera* camera = CurrentCamera();
    if (!camera)
        return false;
    out = camera->mViewProjection;
    return true;
}

void CActorCameraView::FollowActor(int32_t id)
{
    // Flag 0 makes SetTarget run an update at once, which drops the id again if no model is found
    // for it.
    if (CFollowCamera* camera = g_CameraTask.GetFollowCamera())
        camera->SetTarget(id, 0);
}

void AttachFollowCamera(const CActor& actor)
{
    CFollowCamera* camera = g_CameraTask.GetFollowCamera();
    if (!camera)
        return;
    camera->SetTarget(actor.GetId(), 0);
    camera->SetUserPair(1, 1);
}

int32_t CActorCameraView::PickRay(const S_VECTOR4& direction, int32_t& blockId) const
{
    // The field task's call needs both outputs, but only the block id and the result go back.
    S_VECTOR4 point;
    S_VECTOR4 normal;
    return g_FieldTask.PickRay(direction, blockId, point, normal);
}
