/*
 * Keeps the beams in a map of maps, source id first and target id second, so a beam from 5 to 9
 * and one from 9 to 5 are separate entries. Command 45 leads to AddBeam or RemoveBeam; after that
 * UpdateBeams moves, animates or ends the beams, and DrawBeams draws what is left. An inner map is
 * never left null and is dropped once it runs empty, which is why the loops dereference it
 * unchecked. The task, actors and renderer are chosen at each use, an installed one before the
 * program's own.
 */
#include "Client/Visual/Effects/BeamTable.h"

#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Visual/Effects/BeamGraphics.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

CEffectCommandTask& CBeamTable::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CBeamTable::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

IBeamGraphics& CBeamTable::Graphics() const
{
    return m_pGraphics ? *m_pGraphics : GetGameBeamGraphics();
}

bool CBeamTable::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nSubId != 45)
        return false;
    const auto* block = reinterpret_cast<const S_BEAM_COMMAND_BLOCK*>(msg.anParam[0]);
    // A command without a block changes nothing but still counts as handled, since its number
    // belongs to this table.
    if (!block)
        return true;
    // The senders write six ids and sets, then the delay, then the add word.
    if (block->nAdd != 0)
        AddBeam(block->nSourceId, block->nSourcePointSet, block->nTargetId, block->nTargetPointSet,
                block->nKindDefinition, block->nExtraDefinition, block->fDelay);
    else
        RemoveBeam(block->nSourceId, block->nTargetId);
    return true;
}

void CBeamTable::AddBeam(int32_t sourceId, int32_t sourcePointSet, int32_t targetId, int32_t targetPointSet,
                         int32_t kindDefinition, int32_t extraDefinition, float delay)
{
    IBeamGraphics& graphics = Graphics();
    if (!graphics.IsReady())
        return;
    std::unique_ptr<TargetMap>& targets = m_Beams[sourceId];
    if (!targets)
        targets.reset(new (std::nothrow) TargetMap());
    // The lookup above has already put a null entry in the map. It must go again, because the
    // other methods dereference inner maps without a test.
    if (!targets) {
        m_Beams.erase(sourceId);
        return;
    }
    // The first beam of a pair wins: a second add neither restarts it nor changes its kind or
    // delay.
    if (targets->count(targetId) != 0)
        return;
    std::unique_ptr<CBeamEffect> beam(new (std::nothrow) CBeamEffect(Task(), Actors(), *m_pPoints, sourceId,
                                                                      sourcePointSet, targetId, targetPointSet));
    // UpdatePoints doubles as the test that both models and both points exist, so it runs before
    // any effect is set up. On failure the source entry is erased only if it holds no other beam.
    if (!beam || !beam->UpdatePoints()) {
        if (targets->empty())
            m_Beams.erase(sourceId);
        return;
    }
    // An own id of 0 means the player is not in the world yet; without that test, a beam whose
    // source or target id is 0 would count as the player's own.
    const int32_t own = Actors().OwnPlayerId();
    beam->Setup(graphics, kindDefinition, extraDefinition, delay, own != 0 && (sourceId == own || targetId == own));
    (*targets)[targetId] = std::move(beam);
}

void CBeamTable::RemoveBeam(int32_t sourceId, int32_t targetId)
{
    const auto source = m_Beams.find(sourceId);
    if (source == m_Beams.end())
        return;
    TargetMap& targets = *source->second;
    const auto it = targets.find(targetId);
    if (it != targets.end()) {
        // Release ends the beam's effects at once, so it comes before the erase that frees the
        // object.
        it->second->Release();
        targets.erase(it);
    }
    if (targets.empty())
        m_Beams.erase(source);
}

bool CBeamTable::StateEndsBeam(uint32_t sourceState, uint32_t targetState)
{
    // For example, a source word of 0x20000100 ends the beam, while 0x20000300 keeps it: its
    // masked bits are 0x300, not 0x100.
    return (sourceState & 0x300u) == 0x100u || (targetState & 0x300u) == 0x100u || (sourceState & 0x20000000u) == 0;
}

void CBeamTable::UpdateBeams(float dt)
{
    IEffectActors& actors = Actors();
    for (auto source = m_Beams.begin(); source != m_Beams.end();) {
        TargetMap& targets = *source->second;
        S_EFFECT_ACTOR from;
        // The state words are compared only when both ends are characters. With any other actor at
        // one end, the beam lasts as long as its points can be found.
        const bool sourceIsCharacter = actors.FindActor(source->first, from) && from.nCharacter != 0;
        for (auto it = targets.begin(); it != targets.end();) {
            S_EFFECT_ACTOR to;
            bool keep = true;
            if (sourceIsCharacter && actors.FindActor(it->first, to) && to.nCharacter != 0)
                keep = !StateEndsBeam(from.nStateWord, to.nStateWord);
            // The points are refreshed before the animation step, and a beam that has lost one is
            // removed in this same pass.
            if (keep && it->second->UpdatePoints())
                it->second->Animate(dt);
            else
                keep = false;
            if (keep) {
                ++it;
                continue;
            }
            it->second->Release();
            it = targets.erase(it);
        }
        if (targets.empty())
            source = m_Beams.erase(source);
        else
            ++source;
    }
}

void CBeamTable::DrawBeams(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera)
{
    if (!device)
        return;
    for (auto source = m_Beams.begin(); source != m_Beams.end();) {
        TargetMap& targets = *source->second;
        if (targets.empty()) {
            source = m_Beams.erase(source);
            continue;
        }
        // The default states are set again after each source, so depth writing has to be checked
        // anew for the next one.
        if (device->GetStates().bZWrite)
            device->SetZWriteEnable(false);
        for (auto& entry : targets)
            entry.second->Draw(device, camera);
        device->SetDefaultRenderStates();
        ++source;
    }
}

void CBeamTable::DestroyAllBeams()
{
    for (auto& source : m_Beams)
        for (auto& entry : *source.second)
            entry.second->Release();
    m_Beams.clear();
}

const CBeamEffect* CBeamTable::Find(int32_t sourceId, int32_t targetId) const
{
    const auto source = m_Beams.find(sourceId);
    if (source == m_Beams.end())
        return nullptr;
    const auto it = source->second->find(targetId);
    return it == source->second->end() ? nullptr : it->second.get();
}

size_t CBeamTable::GetBeamCount() const
{
    size_t count = 0;
    for (const auto& source : m_Beams)
        count += source.second->size();
    return count;
}
