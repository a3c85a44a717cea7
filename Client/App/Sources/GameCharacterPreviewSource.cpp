/*
 * Connects the character select and preview code to the game state, the actor models, the scene
 * tasks and the cameras. A slot's listed character stays as the source, while a separate preview
 * actor is built from it and shown in the scene. Opacity runs through one fade table keyed by
 * actor id: the placing and opacity methods write entries, and UpdateMotionControllers moves them
 * and sets the model alpha. Methods that remove actors or clear the state also drop the matching
 * fades.
 */
#include "Client/App/Sources/GameCharacterPreviewSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/App/AppHelpers.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameMapNames.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/VectorMath.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Visual/Cameras/GameCamera.h"

#include <cmath>

namespace {

// A preview actor's id is this base plus the slot, so slot 3 uses actor 35. SetUpSlotPreview and
// RemoveSpecialActor must form the id the same way.
constexpr uint32_t kPreviewBase = 32;
// Seconds a preview model takes to fade fully in or out.
constexpr float kFadeSeconds = 0.5f;
constexpr int32_t kSetUpMotion = 42;

// The instance is static, so its fade table outlives a removal and a later installation.
CGameCharacterPreviewSource s_Source;

// Null covers both a missing actor and an actor without a model.
CActorModel* FindModel(uint32_t id)
{
    CActor* actor = g_GameStateTask.FindActor(id);
    return actor != nullptr ? actor->GetModel() : nullptr;
}

} // namespace

uint32_t CGameCharacterPreviewSource::GetSlotCharacterId(int32_t slot)
{
    return g_GameStateTask.GetSpecialActorId(slot);
}

int32_t CGameCharacterPreviewSource::GetSlotOrderValue(int32_t slot)
{
    return g_GameStateTask.GetSpecialActorValue(slot);
}

int32_t CGameCharacterPreviewSource::CountSlotCharacters()
{
    return g_GameStateTask.CountSpecialActors();
}

bool CGameCharacterPreviewSource::HasCharacter(uint32_t id)
{
    return g_GameStateTask.FindActorCharacter(id) != nullptr;
}

bool CGameCharacterPreviewSource::GetListedCharacter(uint32_t id, S_LISTED_CHARACTER& out)
{
    // The replayed stream's player id stands for the own player.
    const uint32_t recorded = GetReplayPlayerId();
    const uint32_t key = (recorded != 0 && id == recorded) ? g_GameStateTask.GetOwnPlayerId() : id;
    const CPlayerCharacter* character = g_GameStateTask.FindActorCharacter(key);
    if (character == nullptr)
        return false;
    out.name.assign(character->m_Name.text);
    // The capacity is passed in wchar_t units, not bytes, hence the division.
    character->m_Name.CopyFirstPart(out.szFamily, static_cast<int>(sizeof(out.szFamily) / sizeof(out.szFamily[0])));
    return true;
}

bool CGameCharacterPreviewSource::GetCharacterPlace(uint32_t id, uint32_t& location, uint32_t& number)
{
    const CPlayerCharacter* character = g_GameStateTask.FindActorCharacter(id);
    if (character == nullptr)
        return false;
    location = character->m_nLocationCode;
    number = character->m_nDetailByte;
    return true;
}

bool CGameCharacterPreviewSource::FindMapName(int32_t map, std::wstring& name)
{
    wchar_t text[64];
    // The leading :: reaches the free function; the method of the same name would otherwise hide
    // it. The caller's string changes only on success.
    if (!::FindMapName(map, text, 64))
        return false;
    name = text;
    return true;
}

void CGameCharacterPreviewSource::ClearGameState()
{
    g_GameStateTask.ClearGameState();
    // Fades are keyed by actor id, so an entry left behind would give its old opacity to a later
    // actor with the same id.
    m_Fades.clear();
}

void CGameCharacterPreviewSource::ResetSelection()
{
    g_GameStateTask.m_CurrentTarget.Clear();
}

// Drops the fade of the slot's preview actor and the slot's special actor. The preview actor
// itself is left alone; RemovePreviewActor takes that one away.
void CGameCharacterPreviewSource::RemoveSpecialActor(int32_t slot)
{
    m_Fades.erase(kPreviewBase + static_cast<uint32_t>(slot));
    g_GameStateTask.RemoveSpecialActor(slot);
}

void CGameCharacterPreviewSource::SetOwnPlayerId(uint32_t id)
{
    g_GameStateTask.SetOwnPlayerId(id);
}

void CGameCharacterPreviewSource::SetSceneLoadedMessage(const S_TASK_MESSAGE& msg)
{
    g_GraphicsTask.SetCompletionMessage(msg);
}

void CGameCharacterPreviewSource::ResetSceneEvents()
{
    CSceneEventTask::Reset();
}

void CGameCharacterPreviewSource::ActivateSceneTasks()
{
    ActivateEnvironmentTask();
    ActivateFieldTask();
    ActivateActorTask();
}

void CGameCharacterPreviewSource::SetSceneLightAzimuth(float azimuth)
{
    // The characters are lit from the scene's own side at every hour; the next area entry puts
    // the hourly table back.
    g_EnvironmentTask.BuildLightPaths(1, azimuth);
}

// Without an application object the wait is 60 seconds.
float CGameCharacterPreviewSource::GetRequestTimeoutSeconds()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return app != nullptr ? static_cast<float>(app->GetStepTimeoutSeconds()) : 60.0f;
}

int32_t CGameCharacterPreviewSource::RandomInt(int32_t n)
{
    return ::RandomInt(n);
}

// Builds the slot's preview actor from its listed character: look and name are copied, movement
// and state are reset, the visual is refreshed, a motion starts and the actor becomes active.
// False means that the slot has no character or no separate preview actor could be had.
bool CGameCharacterPreviewSource::SetUpSlotPreview(int32_t slot)
{
    const uint32_t id = g_GameStateTask.GetSpecialActorId(slot);
    CPlayerCharacter* source = id != 0 ? g_GameStateTask.FindActorCharacter(id) : nullptr;
    if (source == nullptr)
        return false;
    CPlayerCharacter* preview = g_GameStateTask.FindOrCreatePlayerCharacter(kPreviewBase + static_cast<uint32_t>(slot));
    // If both were the same actor, hiding the source below would hide the preview too.
    if (preview == nullptr || preview == source)
        return false;
    // The look that the source currently shows becomes the preview's base look, and the following
    // lines adjust only the copy.
    preview->m_Base = source->GetEffectiveAppearance();
    preview->m_Base.nBodyValue = 100;
    preview->m_nOverride = 0;
    preview->m_Name = source->m_Name;
    preview->m_nMoveSpeed = 0;
    preview->m_nStateWord = kCharacterResetWord;
    preview->ResetMoveAndAction(0);
    // The refresh comes after the look, name and state are set, since it takes them from the
    // preview.
    if (preview->m_pVisual != nullptr)
        preview->m_pVisual->Refresh(*preview);
    PlayMotion(preview->GetId(), kSetUpMotion, 6, 0, 1);
    g_GameStateTask.AddActiveActor(preview);
    // Only the preview stands in the scene.
    if (source->m_pVisual != nullptr)
        source->m_pVisual->SetOpacity(*source, 0);
    // Current and target are both 1, so the preview starts opaque and any older fade for this id
    // is replaced.
    m_Fades[preview->GetId()] = {1.0f, 1.0f};
    return true;
}

// Forgets the fade in every case, but keeps the actor when it is the own player. Otherwise the
// visual is released first, because Release still needs the actor that RemoveActor then takes out.
void CGameCharacterPreviewSource::RemovePreviewActor(uint32_t actorId)
{
    m_Fades.erase(actorId);
    if (actorId == g_GameStateTask.GetOwnPlayerId())
        return;
    CActor* actor = g_GameStateTask.FindActor(actorId);
    if (actor == nullptr)
        return;
    if (actor->m_pVisual != nullptr)
        actor->m_pVisual->Release(*actor, 1);
    g_GameStateTask.RemoveActor(actorId);
}

void CGameCharacterPreviewSource::PlaceActor(uint32_t actorId, const S_SCENE_PLACE& place)
{
    S_VECTOR4 position;
    S_VECTOR4 direction;
    GetScenePlaceVectors(place, position, direction);
    PlaceActorModel(static_cast<int32_t>(actorId), position, direction);
}

void CGameCharacterPreviewSource::PlaceAndFadeIn(uint32_t actorId, const S_SCENE_PLACE& place)
{
    PlaceActor(actorId, place);
    // The table entry starts the fade and the alpha is set at once as well; without that the model
    // could show opaque until the next step.
    m_Fades[actorId] = {0.0f, 1.0f};
    if (CActorModel* model = FindModel(actorId))
        model->SetAlpha(0.0f);
}

// Sets only where the fade is heading; UpdateMotionControllers does the moving. An actor without
// an entry counts as opaque, so a target of 0 fades it from 1 to 0 in half a second.
void CGameCharacterPreviewSource::SetTargetOpacity(uint32_t actorId, float opacity)
{
    auto it = m_Fades.find(actorId);
    if (it == m_Fades.end())
        it = m_Fades.emplace(actorId, S_FADE{1.0f, 1.0f}).first;
    it->second.fTarget = opacity;
}

// A result of -1 means no model, while a model without a fade entry reports 1.
float CGameCharacterPreviewSource::GetOpacity(uint32_t actorId)
{
    if (FindModel(actorId) == nullptr)
        return -1.0f;
    auto it = m_Fades.find(actorId);
    return it != m_Fades.end() ? it->second.fCurrent : 1.0f;
}

// The request is dropped when the actor, its character form or its action controller is missing.
void CGameCharacterPreviewSource::PlayMotion(uint32_t actorId, int32_t motion, int32_t a, int32_t b, int32_t c)
{
    CActor* actor = g_GameStateTask.FindActor(actorId);
    CCharacter* character = actor != nullptr ? AsCharacter(actor) : nullptr;
    if (IActionController* controller = character != nullptr ? character->GetActionController() : nullptr)
        controller->Play(motion, a, b, c);
}

void CGameCharacterPreviewSource::MoveTowardCamera(uint32_t actorId, float distance)
{
    CActor* actor = g_GameStateTask.FindActor(actorId);
    const qel2::CCamera* camera = g_CameraTask.GetCamera(g_SceneRenderTask.GetCameraSlot());
    if (actor == nullptr || camera == nullptr)
        return;
    S_VECTOR4 step;
    Vec4Subtract(&step, camera->vEye, actor->m_vPosition);
    step.y = 0.0f;
    // Straight above or below the camera there is no level direction, and a zero vector cannot be
    // normalized.
    if (std::fabs(step.x) + std::fabs(step.z) <= 0.0f)
        return;
    Vec4NormalizeXYZ(&step, step);
    actor->m_vPosition.x += step.x * distance;
    actor->m_vPosition.z += step.z * distance;
}

void CGameCharacterPreviewSource::UpdateMotionControllers(float seconds)
{
    // Every slot task asks each frame; the actors and fades step once per clock sample.
    const uint32_t now = GetAppTimeMs();
    if (now == m_nSteppedAt)
        return;
    m_nSteppedAt = now;
    g_GameStateTask.StepActorControllers(seconds);
    // A frame of 0.1 seconds gives a step of 0.2. From 0.9 toward 1 the fmin stops the fade at 1,
    // so it cannot overshoot and swing back.
    const float step = seconds / kFadeSeconds;
    for (auto& entry : m_Fades) {
        S_FADE& fade = entry.second;
        if (fade.fCurrent < fade.fTarget)
            fade.fCurrent = std::fmin(fade.fTarget, fade.fCurrent + step);
        else if (fade.fCurrent > fade.fTarget)
            fade.fCurrent = std::fmax(fade.fTarget, fade.fCurrent - step);
        // The alpha is set even when the fade has arrived, so a model created later still takes on
        // its entry's opacity.
        if (CActorModel* model = FindModel(entry.first))
            model->SetAlpha(fade.fCurrent);
    }
}

void InstallGameCharacterPreviewSource()
{
    SetCharacterPreviewSource(&s_Source);
    InstallGameCharacterMakeStages();
}

void RemoveGameCharacterPreviewSource()
{
    SetCharacterPreviewSource(nullptr);
    RemoveGameCharacterMakeStages();
}
