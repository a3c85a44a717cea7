#pragma once
// Small effects around the characters: a positional sound that follows a character while it is
// in one state, the two placement markers (an area box and a point marker that follow the own
// player's model and turn green or red), the ground impact whose look depends on the ground
// kind under it, and the timed window of an actor's model.
#include <cstdint>
#include <map>

#include "Client/Base/TaskMessage.h"

class CEffectCommandTask;
class CEffectInstance;
class IEffectActors;
class IMarkerWorld;

class CStateAndGroundEffects {
public:
    static constexpr uint32_t kStateSound = 1015;
    static constexpr uint32_t kImpactSound = 1020;
    static constexpr uint32_t kPointMarkerDefinition = 4022;
    static constexpr uint32_t kAreaBoxDefinition = 4023;
    static constexpr uint32_t kPlainImpactDefinition = 4006;
    static constexpr uint32_t kSoftImpactDefinition = 4007;
    static constexpr uint32_t kWetImpactDefinition = 4008;
    static constexpr uint32_t kStateFlag = 0x2000000u;

    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetWorld(IMarkerWorld* world) { m_pWorld = world; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }

    // The commands 49, 51, 52, 55, 61 and 62; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    void PlayStateSound(int32_t actorId, uint32_t soundId);
    void SetModelTimedWindow(int32_t actorId, float delay, float length);
    // size and offset: two floats (x, z) each.
    void ShowPlacementMarkers(const float* size, const float* offset);
    void HidePlacementMarkers();
    void SetPlacementMarkerColour(int32_t set);
    // The definition played: 4007 on ground kinds 1 to 3, 4008 on 6 and 7, else 4006.
    uint32_t PlayGroundImpact(int32_t x, int32_t y, int32_t z);

    // Hooks: init makes the placement markers, reset destroys them; the sounds end with
    // RemoveActor and Clear.
    void Init();
    void Update(float dt);
    void RemoveActor(int32_t actorId);
    void Clear();
    void Reset();

    size_t GetStateSoundCount() const { return m_Sounds.size(); }
    CEffectInstance* GetPointMarker() const { return m_pPointMarker; }
    CEffectInstance* GetAreaBox() const { return m_pAreaBox; }
    int32_t GetColourSet() const { return m_nColourSet; }

private:
    struct S_STATE_SOUND {
        uint32_t nSound;
        void* pVoice;
    };
    void ColourMarkers(int32_t set);
    CEffectCommandTask& Task() const;
    IMarkerWorld& World() const;
    IEffectActors& Actors() const;

    std::map<int32_t, S_STATE_SOUND> m_Sounds;
    CEffectInstance* m_pPointMarker = nullptr;
    CEffectInstance* m_pAreaBox = nullptr;
    int32_t m_nColourSet = 0;
    CEffectCommandTask* m_pTask = nullptr;
    IMarkerWorld* m_pWorld = nullptr;
    IEffectActors* m_pActors = nullptr;
};
