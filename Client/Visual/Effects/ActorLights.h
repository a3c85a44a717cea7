#pragma once
// Timed coloured lights on actor models: six special effect definitions are shown as a pulse of
// the model's colour fades (one pulse a second, in the definition's colour) instead of an engine
// effect, for as many seconds as the effect is kept alive. A light stays under its actor and key
// until its time runs out, it is switched off, or the actor's model goes.
#include <cstdint>
#include <map>

class CActorModel;
class CEffectDataTables;
struct S_COLOR_FADE;

class CActorLights {
public:
    static constexpr int kSpecialCount = 6;
    // A light's colour swings from this share of the definition's alpha up to the full alpha.
    static constexpr float kLowAlpha = 0.45f;
    static constexpr float kColourScale = 0.003921f;

    // Where the definitions come from and how an actor's model is found (the actor task's by
    // default).
    void SetTables(const CEffectDataTables* tables) { m_pTables = tables; }
    void SetModelFinder(CActorModel* (*finder)(int32_t actorId)) { m_pfnFindModel = finder; }

    // 1 when the definition is a special one (its light is switched as asked), else 0: the
    // caller plays an engine effect instead.
    int32_t StartSpecialEffect(int32_t actorId, int32_t key, int32_t on, uint32_t definitionId, float seconds);
    // The light of row <row> of the special table under (actor, key): off removes it, on again
    // only renews its time.
    void SetActorLight(int32_t actorId, int32_t key, int32_t on, int32_t row, float seconds);
    // Counts the lights down; a light whose time ran out, or whose model is gone, leaves.
    void Update(float dt);
    // Every light of the actor goes (its model's fades are cleared).
    void RemoveActor(int32_t actorId);
    void Clear();
    size_t GetLightCount(int32_t actorId) const;
    float GetRemaining(int32_t actorId, int32_t key) const;

private:
    struct S_LIGHT {
        S_COLOR_FADE* pHandle;
        float fRemaining;
    };
    CActorModel* FindModel(int32_t actorId) const;

    std::map<int32_t, std::map<int32_t, S_LIGHT>> m_Lights;
    const CEffectDataTables* m_pTables = nullptr;
    CActorModel* (*m_pfnFindModel)(int32_t actorId) = nullptr;
};
