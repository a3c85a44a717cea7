/*
 * Creates the effects listed for a model key and type, hangs them on the actor's bones and
 * remembers their handles by actor id. Command 41 leads to AddCharacterEffects, and Update then
 * steps the effects each frame. The effect task owns the instances; only handles are kept here,
 * and each is looked up again before use because its effect may have ended meanwhile. The point
 * table must be loaded through Init before a command can find any records.
 */
#include "Client/Visual/Effects/CharacterEffects.h"

#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

namespace {

// Character effects count under the everyday effects.
constexpr int32_t kCharacterEffectCategory = 1;

} // namespace

CEffectCommandTask& CCharacterEffects::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CCharacterEffects::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

bool CCharacterEffects::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nSubId != 41)
        return false;
    AddCharacterEffects(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]),
                        static_cast<int32_t>(msg.anParam[2]));
    return true;
}

int32_t CCharacterEffects::IndexOfType(int32_t type)
{
    return type == 1 || type == 2 ? 2 : type == 3 ? 1 : 0;
}

void CCharacterEffects::AddCharacterEffects(int32_t key, int32_t type, int32_t actorId)
{
    const std::vector<S_EFFECT_POINT>& records = m_Table.Find(key, IndexOfType(type));
    S_EFFECT_ACTOR_MODEL model;
    // Both tests come before the map is touched, so an actor without records or without a model
    // gets no entry.
    if (records.empty() || !Actors().FindModel(actorId, model))
        return;
    CEffectCommandTask& task = Task();
    // A further command for the same actor adds to its list; the earlier effects stay.
    Handles& handles = m_Effects[actorId];
    for (const S_EFFECT_POINT& record : records) {
        if (record.nSkip != 0)
            continue;
        const uint32_t handle = task.CreateEffect(static_cast<uint32_t>(record.nEffectId), kCharacterEffectCategory);
        CEffectInstance* instance = task.FindEffect(handle);
        if (!instance) {
            // The handle is given back even though no instance was found for it, so that nothing
            // stays behind in the task under a handle nobody keeps.
            task.DestroyEffect(handle);
            continue;
        }
        instance->m_nVisible = 0;
        instance->SetPosition(record.afOffset[0], record.afOffset[1], record.afOffset[2], 1.0f);
        // A bone outside the model falls back to bone 0: with 20 bones, 19 is kept, while 20 and
        // -1 both become 0.
        const int32_t bone = record.nBone >= 0 && record.nBone < model.target.nBoneCount ? record.nBone : 0;
        instance->AttachToModel(model.target, bone);
        handles.push_back(handle);
    }
}

// The list itself is left as it was, so callers must drop or clear the entry afterwards, or its
// handles would be stale.
void CCharacterEffects::DestroyHandles(const Handles& handles)
{
    CEffectCommandTask& task = Task();
    for (uint32_t handle : handles)
        task.DestroyEffect(handle);
}

void CCharacterEffects::RemoveCharacterEffects(int32_t actorId)
{
    const auto it = m_Effects.find(actorId);
    if (it == m_Effects.end())
        return;
    DestroyHandles(it->second);
    m_Effects.erase(it);
}

void CCharacterEffects::Init(IFileDataManager* files)
{
    // The running effects end even when there are no files; only the table is then left alone.
    Clear();
    if (files) {
        m_Table.Clear();
        m_Table.Load(*files);
    }
}

void CCharacterEffects::Update(float dt)
{
    CEffectCommandTask& task = Task();
    IEffectActors& actors = Actors();
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        S_EFFECT_ACTOR_MODEL model;
        if (!actors.FindModel(it->first, model)) {
            DestroyHandles(it->second);
            it = m_Effects.erase(it);
            continue;
        }
        // Out of view or not yet loaded, the effects stand still: they keep their handles and go
        // on from the same point later.
        if (model.nLoaded && model.nInView) {
            Handles& handles = it->second;
            for (auto handle = handles.begin(); handle != handles.end();) {
                if (CEffectInstance* instance = task.FindEffect(*handle)) {
                    instance->Update(dt);
                    ++handle;
                } else {
                    // The effect has ended by itself, so only its handle is dropped. The actor's
                    // entry stays, even with an empty list, until the actor is removed or its
                    // model is gone.
                    handle = handles.erase(handle);
                }
            }
        }
        ++it;
    }
}

void CCharacterEffects::Clear()
{
    for (const auto& actor : m_Effects)
        DestroyHandles(actor.second);
    m_Effects.clear();
}

void CCharacterEffects::Reset()
{
    Clear();
    m_Table.Clear();
}

const CCharacterEffects::Handles* CCharacterEffects::Find(int32_t actorId) const
{
    const auto it = m_Effects.find(actorId);
    return it == m_Effects.end() ? nullptr : &it->second;
}
