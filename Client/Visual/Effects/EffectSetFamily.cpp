/*
 * Keeps, for each actor and key, the handles of the effects that one effect group put on the
 * actor's model. Command 44 leads to SetEffectSet, which ends the old set and builds the new one
 * from the task's group table, the actor's model and its attachment points. The task owns the
 * effects and m_Sets holds only handles, so Update looks each one up again and skips those the
 * task no longer finds.
 */
#include "Client/Visual/Effects/EffectSetFamily.h"

#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

CEffectCommandTask& CEffectSetFamily::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CEffectSetFamily::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

bool CEffectSetFamily::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nSubId != 44)
        return false;
    SetEffectSet(static_cast<uint32_t>(msg.anParam[0]), static_cast<uint32_t>(msg.anParam[1]),
                 static_cast<int32_t>(msg.anParam[2]));
    return true;
}

void CEffectSetFamily::SetEffectSet(uint32_t key, uint32_t groupKey, int32_t actorId)
{
    // The removal does not depend on the new set: with group key 0, an actor without a model or an
    // empty group, AddEffectSet returns early and the key is simply left without a set.
    RemoveEffectSet(key, actorId);
    AddEffectSet(key, groupKey, actorId);
}

void CEffectSetFamily::DestroyHandles(const Handles& handles)
{
    CEffectCommandTask& task = Task();
    for (uint32_t handle : handles)
        task.DestroyEffect(handle);
}

void CEffectSetFamily::AddEffectSet(uint32_t key, uint32_t groupKey, int32_t actorId)
{
    IEffectActors& actors = Actors();
    S_EFFECT_ACTOR_MODEL model;
    if (groupKey == 0 || !actors.FindModel(actorId, model))
        return;
    CEffectCommandTask& task = Task();
    const CEffectDataTables::Group& group = task.GetTables().FindGroup(groupKey);
    if (group.empty())
        return;
    const int32_t own = actors.OwnPlayerId();
    // An own id of 0 matches nobody, so actor 0 still gets category 3 while no own player is
    // known.
    const int32_t category = own != 0 && actorId == own ? 2 : 3;
    Handles handles;
    for (const S_EFFECT_GROUP_ENTRY* entry : group) {
        const uint32_t handle = entry ? task.CreateEffect(entry->nDefinition, category) : 0;
        CEffectInstance* instance = handle != 0 ? task.FindEffect(handle) : nullptr;
        if (!instance) {
            // A set is placed whole or not at all.
            if (handle != 0)
                task.DestroyEffect(handle);
            // The failing handle is not in the list yet, which is why it was destroyed separately
            // before the ones already placed.
            DestroyHandles(handles);
            return;
        }
        handles.push_back(handle);
        instance->m_nVisible = 0;
        const CAttachmentPointMap::PointList& points =
            m_pPoints->GetPoints(actorId, static_cast<int32_t>(entry->nPointSet));
        if (points.empty()) {
            instance->AttachToModel(model.target, 0);
            continue;
        }
        const S_ATTACH_POINT& point = *points.front();
        // A bone outside the model falls back to bone 0 but keeps the point's offset: with 20
        // bones, bone 25 becomes 0.
        const int32_t bone = point.nBone >= 0 && point.nBone < model.target.nBoneCount ? point.nBone : 0;
        instance->AttachToModel(model.target, bone);
        instance->SetPosition(point.fX, point.fY, point.fZ, 1.0f);
    }
    // Replaces whatever list the key had without destroying its effects, so a set under the same
    // key must be removed first, as SetEffectSet does.
    m_Sets[actorId][key] = std::move(handles);
}

void CEffectSetFamily::RemoveEffectSet(uint32_t key, int32_t actorId)
{
    const auto actor = m_Sets.find(actorId);
    if (actor == m_Sets.end())
        return;
    const auto set = actor->second.find(key);
    if (set == actor->second.end())
        return;
    DestroyHandles(set->second);
    // The actor's entry stays even when this was its last set, and GetActorCount goes on counting
    // it.
    actor->second.erase(set);
}

void CEffectSetFamily::RemoveActorEffectSets(int32_t actorId)
{
    const auto actor = m_Sets.find(actorId);
    if (actor == m_Sets.end())
        return;
    for (const auto& set : actor->second)
        DestroyHandles(set.second);
    m_Sets.erase(actor);
}

void CEffectSetFamily::Clear()
{
    // The id is passed by value, so it survives the erasure of the entry it came from; each call
    // erases one actor, which ends the loop.
    while (!m_Sets.empty())
        RemoveActorEffectSets(m_Sets.begin()->first);
}

void CEffectSetFamily::Update(float dt)
{
    CEffectCommandTask& task = Task();
    IEffectActors& actors = Actors();
    for (const auto& actor : m_Sets) {
        S_EFFECT_ACTOR_MODEL model;
        // A model still loading has nothing to draw the sets on.
        if (!actors.FindModel(actor.first, model) || !model.nLoaded || !model.nInView)
            continue; // the sets stay, undrawn
        for (const auto& set : actor.second) {
            for (uint32_t handle : set.second) {
                if (CEffectInstance* instance = task.FindEffect(handle))
                    instance->Update(dt);
            }
        }
    }
}

const CEffectSetFamily::Handles* CEffectSetFamily::Find(int32_t actorId, uint32_t key) const
{
    const auto actor = m_Sets.find(actorId);
    if (actor == m_Sets.end())
        return nullptr;
    const auto set = actor->second.find(key);
    // The pointer leads into m_Sets and is good only until that set is removed.
    return set == actor->second.end() ? nullptr : &set->second;
}
