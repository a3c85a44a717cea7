/*
 * Answers the sound manager's questions from the scene, camera, actor and game state tasks.
 * Nothing is stored here: each call looks its subject up afresh and copies values out, so no
 * pointer to an actor, camera or model reaches the caller. The lookups that can fail return false.
 */
#include "Client/App/Services/GameSoundWorld.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Cameras/CameraTask.h"

int CGameSoundWorld::GetCameraIndex()
{
    return g_SceneRenderTask.GetCameraSlot();
}

bool CGameSoundWorld::GetCamera(int index, S_VECTOR4& eye, S_VECTOR4& target)
{
    // The index is one such as GetCameraIndex returns; without a camera there, eye and target keep
    // the caller's values.
    const qel2::CCamera* camera = g_CameraTask.GetCamera(index);
    if (!camera)
        return false;
    eye = camera->vEye;
    target = camera->vTarget;
    return true;
}

bool CGameSoundWorld::FindActorPosition(uint32_t actorId, S_VECTOR4& position)
{
    const CActor* actor = g_GameStateTask.FindActor(actorId);
    if (!actor)
        return false;
    position = actor->m_vPosition;
    return true;
}

uint32_t CGameSoundWorld::GetOwnPlayerId()
{
    return g_GameStateTask.GetOwnPlayerId();
}

uint32_t CGameSoundWorld::GetReplayPlayerId()
{
    // The leading :: is needed: unqualified, the name would find this method and recurse without
    // end.
    return ::GetReplayPlayerId();
}

bool CGameSoundWorld::GetOwnPlayerState(uint32_t& word)
{
    // The own player is a character (kinds 1 to 3), whose state word the music reads.
    const CActor* own = g_GameStateTask.GetPlayer();
    // The kind test must precede the static_cast, which checks nothing itself.
    if (!own || own->GetKind() < 1 || own->GetKind() > 3)
        return false;
    word = static_cast<const CCharacter*>(own)->m_nStateWord;
    return true;
}

// True means that a model was found, not that the motion names a sound; sound may still be 0.
bool CGameSoundWorld::GetMotionSound(uint32_t actorId, uint32_t motion, int32_t& sound, int32_t& delay)
{
    const CActorModel* model = g_ActorTask.FindActorModel(static_cast<int32_t>(actorId));
    if (!model)
        return false;
    // A kind that names no delay leaves it as it was: none.
    sound = 0;
    delay = 0;
    model->GetKindParam(static_cast<int32_t>(motion), sound, delay);
    return true;
}
