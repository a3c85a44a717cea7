#include "Client/Visual/Effects/StateAndGroundEffects.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/UI/UIManagerLinks.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/MarkerWorld.h"

namespace {

// The placement markers' colour sets: green, then red.
constexpr float kMarkerColours[2][3] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
constexpr int32_t kImpactCategory = 5;

bool IsCharacterKind(int32_t kind)
{
    return kind >= 1 && kind <= 3;
}

bool IsPlayerCharacterId(int32_t id)
{
    return id >= 0 || (static_cast<uint32_t>(id) & 0xB0000000u) == 0x80000000u;
}

} // namespace

CEffectCommandTask& CStateAndGroundEffects::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IMarkerWorld& CStateAndGroundEffects::World() const
{
    return m_pWorld ? *m_pWorld : GetGameMarkerWorld();
}

IEffectActors& CStateAndGroundEffects::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

bool CStateAndGroundEffects::OnCommand(const S_TASK_MESSAGE& msg)
{
    const TaskPayloadWord* p = msg.anParam;
    switch (msg.nSubId) {
    case 49:
        if (p[0] != 0)
            ShowPlacementMarkers(reinterpret_cast<const float*>(p[1]), reinterpret_cast<const float*>(p[2]));
        else
            HidePlacementMarkers();
        return true;
    case 51:
        SetPlacementMarkerColour(0);
        return true;
    case 52:
        SetPlacementMarkerColour(1);
        return true;
    case 55:
        PlayGroundImpact(static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]), static_cast<int32_t>(p[3]));
        return true;
    case 61:
        SetModelTimedWindow(static_cast<int32_t>(p[0]), PayloadToFloat(p[1]), PayloadToFloat(p[2]));
        return true;
    case 62:
        PlayStateSound(static_cast<int32_t>(p[0]), kStateSound);
        return true;
    default:
        return false;
    }
}

// ---- state sounds

void CStateAndGroundEffects::PlayStateSound(int32_t actorId, uint32_t soundId)
{
    if (m_Sounds.count(actorId))
        return;
    IMarkerWorld& world = World();
    S_MARKER_ACTOR actor;
    if (!world.FindActor(actorId, actor) || !IsCharacterKind(actor.nKind))
        return;
    m_Sounds[actorId] = {soundId, world.PlaySoundAt(soundId, actor.vPosition, 0)};
}

void CStateAndGroundEffects::Update(float)
{
    IMarkerWorld& world = World();
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();) {
        S_MARKER_ACTOR actor;
        if (!world.FindActor(it->first, actor) || !IsCharacterKind(actor.nKind) ||
            (static_cast<uint32_t>(actor.nStateWord) & kStateFlag) == 0) {
            world.StopVoice(it->second.pVoice);
            it = m_Sounds.erase(it);
            continue;
        }
        if (world.IsVoicePlaying(it->second.pVoice))
            world.SetVoicePosition(it->second.pVoice, actor.vPosition);
        else
            it->second.pVoice = world.PlaySoundAt(it->second.nSound, actor.vPosition, 0);
        ++it;
    }
}

void CStateAndGroundEffects::RemoveActor(int32_t actorId)
{
    const auto it = m_Sounds.find(actorId);
    if (it == m_Sounds.end())
        return;
    World().StopVoice(it->second.pVoice);
    m_Sounds.erase(it);
}

void CStateAndGroundEffects::Clear()
{
    while (!m_Sounds.empty())
        RemoveActor(m_Sounds.begin()->first);
}

// ---- the model's timed window

void CStateAndGroundEffects::SetModelTimedWindow(int32_t actorId, float delay, float length)
{
    S_MARKER_ACTOR actor;
    IMarkerWorld& world = World();
    if (!world.FindActor(actorId, actor))
        return;
    if (!IsPlayerCharacterId(actor.nId) && actor.nKind != 3 && actor.nKind != 13 && actor.nKind != 14)
        return;
    world.SetModelTimedWindow(actor.nId, delay, length);
}

// ---- placement markers

void CStateAndGroundEffects::Init()
{
    // The task let every unpooled instance of the last reset go before this.
    CEffectCommandTask& task = Task();
    m_pPointMarker = task.CreateEffectById(kPointMarkerDefinition);
    m_pAreaBox = task.CreateEffectById(kAreaBoxDefinition);
    for (CEffectInstance* marker : {m_pPointMarker, m_pAreaBox}) {
        if (marker)
            marker->m_nVisible = 0;
    }
    m_nColourSet = 0;
}

void CStateAndGroundEffects::Reset()
{
    CEffectCommandTask& task = Task();
    for (CEffectInstance** marker : {&m_pPointMarker, &m_pAreaBox}) {
        if (*marker && task.FindUnpooledEffect(*marker))
            task.DestroyUnpooledEffect(*marker);
        *marker = nullptr;
    }
}

void CStateAndGroundEffects::ColourMarkers(int32_t set)
{
    for (CEffectInstance* marker : {m_pPointMarker, m_pAreaBox}) {
        marker->SetColorRed(kMarkerColours[set][0]);
        marker->SetColorGreen(kMarkerColours[set][1]);
        marker->SetColorBlue(kMarkerColours[set][2]);
    }
}

void CStateAndGroundEffects::ShowPlacementMarkers(const float* size, const float* offset)
{
    IEffectActors& actors = Actors();
    S_EFFECT_ACTOR_MODEL model;
    if (!size || !offset || !m_pPointMarker || !m_pAreaBox || !actors.FindModel(actors.OwnPlayerId(), model))
        return;
    m_nColourSet = 0;
    for (CEffectInstance* marker : {m_pPointMarker, m_pAreaBox}) {
        marker->Restart();
        marker->m_nVisible = 1;
    }
    ColourMarkers(0);
    S_MATRIX44 box;
    MakeScaleMatrix(box, size[0] / 2.0f, 200.0f, size[1] / 2.0f);
    m_pAreaBox->SetWorldMatrix(box);
    m_pAreaBox->AttachToModel(model.target, 0);
    S_MATRIX44 point;
    MakeScaleMatrix(point, 1.0f, 1.0f, 1.0f);
    point.m[3][0] = offset[0];
    point.m[3][2] = offset[1];
    m_pPointMarker->SetWorldMatrix(point);
    m_pPointMarker->AttachToModel(model.target, 0);
    // The match controller's indicators start again with the markers.
    GetUIManagerLinks().ResetMatchIndicators();
}

void CStateAndGroundEffects::HidePlacementMarkers()
{
    for (CEffectInstance* marker : {m_pPointMarker, m_pAreaBox}) {
        if (marker)
            marker->m_nVisible = 0;
    }
}

void CStateAndGroundEffects::SetPlacementMarkerColour(int32_t set)
{
    if (!m_pPointMarker || !m_pAreaBox || (set != 0 && set != 1) || set == m_nColourSet)
        return;
    m_nColourSet = set;
    ColourMarkers(set);
}

// ---- ground impacts

uint32_t CStateAndGroundEffects::PlayGroundImpact(int32_t x, int32_t y, int32_t z)
{
    const S_VECTOR4 at = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
    IMarkerWorld& world = World();
    uint8_t kind = 0;
    uint32_t definition = kPlainImpactDefinition;
    // Outside the grid (or without one) no cell is looked up: the plain impact plays.
    if (world.GetTerrainCellKind(at.x, at.z, kind)) {
        if (kind >= 1 && kind <= 3)
            definition = kSoftImpactDefinition;
        else if (kind == 6 || kind == 7)
            definition = kWetImpactDefinition;
    }
    CEffectCommandTask& task = Task();
    if (CEffectInstance* instance = task.FindEffect(task.CreateEffect(definition, kImpactCategory))) {
        S_MATRIX44 m;
        MakeScaleMatrix(m, 1.0f, 1.0f, 1.0f);
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
        instance->SetWorldMatrix(m);
    }
    world.PlaySoundAt(kImpactSound, at, 1);
    return definition;
}
