/*
 * Shows timed pulses in actors' model colours for a small sorted table of effect definitions.
 * StartSpecialEffect looks a definition up and passes its row to SetActorLight, which adds, renews
 * or removes one colour fade and records its handle in m_Lights under actor and key. The fades
 * themselves belong to the model, so each path finds the model again instead of keeping a pointer
 * to it. Update must be called with the elapsed seconds, since it is what ends a light when its
 * time runs out.
 */
#include "Client/Visual/Effects/ActorLights.h"

#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Visual/Effects/EffectDataTables.h"

#include <algorithm>
#include <iterator>

namespace {

struct S_SPECIAL_EFFECT {
    uint32_t nDefinition;
    int32_t nKind;   // 1 a light; 2 and 3 are taken and show nothing
};

// Sorted by definition id.
constexpr S_SPECIAL_EFFECT kSpecialEffects[CActorLights::kSpecialCount] = {
    {2116, 1}, {2117, 1}, {3167, 1}, {3168, 1}, {3169, 1}, {3180, 1},
};

// A light repeats its pulse every second until it is taken away.
constexpr float kPulsePeriod = -1.0f;

} // namespace

CActorModel* CActorLights::FindModel(int32_t actorId) const
{
    if (m_pfnFindModel)
        return m_pfnFindModel(actorId);
    return g_ActorTask.FindActorModel(actorId);
}

int32_t CActorLights::StartSpecialEffect(int32_t actorId, int32_t key, int32_t on, uint32_t definitionId, float seconds)
{
    const auto* begin = std::begin(kSpecialEffects);
    const auto* end = std::end(kSpecialEffects);
    // The search needs the table's ascending order. Definition 3168 lands on row 3, while 3170
    // lands on the row of 3180 and is turned away by the equality test below.
    const auto* row = std::lower_bound(begin, end, definitionId,
                                       [](const S_SPECIAL_EFFECT& e, uint32_t id) { return e.nDefinition < id; });
    if (row == end || row->nDefinition != definitionId)
        return 0;
    switch (row->nKind) {
    case 1: SetActorLight(actorId, key, on, static_cast<int32_t>(row - begin), seconds); return 1;
    case 2:
    case 3: return 1;
    default: return 0;
    }
}

void CActorLights::SetActorLight(int32_t actorId, int32_t key, int32_t on, int32_t row, float seconds)
{
    if (row < 0 || row >= kSpecialCount || !m_pTables)
        return;
    const S_EFFECT_DEFINITION* definition = m_pTables->FindDefinition(kSpecialEffects[row].nDefinition);
    CActorModel* model = FindModel(actorId);
    if (!definition || !model)
        return;
    auto actor = m_Lights.find(actorId);
    if (!on) {
        if (actor == m_Lights.end())
            return;
        // The fade has to leave the model before the entry is erased, because the entry holds the
        // stored handle to it.
        const auto light = actor->second.find(key);
        if (light != actor->second.end()) {
            model->GetColorFades().Remove(light->second.pHandle);
            actor->second.erase(light);
        }
        // An actor without lights keeps no entry, so m_Lights holds only actors that have at least
        // one.
        if (actor->second.empty())
            m_Lights.erase(actor);
        return;
    }
    // This creates the actor's entry if it is new, which is why the failure path below has to
    // erase it when it is still empty.
    std::map<int32_t, S_LIGHT>& lights = m_Lights[actorId];
    const auto known = lights.find(key);
    if (known != lights.end()) {
        // The time is replaced, not added: a light with 1 second left that is renewed for 3 has 3.
        // Its fade and colour stay as they were first set.
        known->second.fRemaining = seconds;
        return;
    }
    // A channel of 255 becomes about 0.99986, and with an alpha of 255 the pulse starts at about
    // 0.45.
    const float r = static_cast<float>(definition->nRed) * kColourScale;
    const float g = static_cast<float>(definition->nGreen) * kColourScale;
    const float b = static_cast<float>(definition->nBlue) * kColourScale;
    const float a = static_cast<float>(definition->nAlpha) * kColourScale;
    const float from[4] = {r, g, b, a * kLowAlpha};
    const float to[4] = {r, g, b, a};
    S_COLOR_FADE* handle = model->GetColorFades().Add(from, to, kPulsePeriod);
    if (!handle) {
        // The shared pool is used up: no light is shown.
        if (lights.empty())
            m_Lights.erase(actorId);
        return;
    }
    lights[key] = {handle, seconds};
}

void CActorLights::Update(float dt)
{
    // Neither loop header steps its iterator: erase returns the next entry, so erasing while
    // walking the maps stays valid.
    for (auto actor = m_Lights.begin(); actor != m_Lights.end();) {
        CActorModel* model = FindModel(actor->first);
        if (!model) {
            // The lights went with the model.
            actor = m_Lights.erase(actor);
            continue;
        }
        for (auto light = actor->second.begin(); light != actor->second.end();) {
            light->second.fRemaining -= dt;
            if (light->second.fRemaining <= 0.0f) {
                model->GetColorFades().Remove(light->second.pHandle);
                light = actor->second.erase(light);
            } else {
                ++light;
            }
        }
        actor = actor->second.empty() ? m_Lights.erase(actor) : std::next(actor);
    }
}

void CActorLights::RemoveActor(int32_t actorId)
{
    const auto actor = m_Lights.find(actorId);
    if (actor == m_Lights.end())
        return;
    // Clear on the model's fades replaces a removal handle by handle; without a model only the
    // records are dropped.
    if (CActorModel* model = FindModel(actorId))
        model->GetColorFades().Clear();
    m_Lights.erase(actor);
}

void CActorLights::Clear()
{
    // RemoveActor erases the first entry even when its model is gone, so the map shrinks on each
    // pass and begin() has to be read afresh.
    while (!m_Lights.empty())
        RemoveActor(m_Lights.begin()->first);
}

size_t CActorLights::GetLightCount(int32_t actorId) const
{
    const auto actor = m_Lights.find(actorId);
    return actor == m_Lights.end() ? 0 : actor->second.size();
}

float CActorLights::GetRemaining(int32_t actorId, int32_t key) const
{
    const auto actor = m_Lights.find(actorId);
    if (actor == m_Lights.end())
        return 0.0f;
    const auto light = actor->second.find(key);
    return light == actor->second.end() ? 0.0f : light->second.fRemaining;
}
