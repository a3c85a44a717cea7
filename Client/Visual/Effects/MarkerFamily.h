#pragma once
// The markers that tell the player what is selected and where things happen: the ring under the
// selected target (green, yellow for a hostile one, red while it is attacked), the blue ring
// under the second target, the marker at the point the player walks to, coloured rings over up
// to five allies, short-lived markers where the ground was clicked, the marker over one linked
// player character, small effects that follow chosen actors, effects that stand at a spot for
// some seconds, oriented one-shot effects with their 3-D sound, and the area marker: a circle
// of particles on the ground that shows only in frames that follow its command.
#include <cstdint>
#include <list>
#include <map>

#include "Client/3D_Engine/Effect/Particles/ParticlePositionHook.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class CEffectCommandTask;
class CEffectInstance;
class IMarkerWorld;

class CMarkerFamily : private qel2::IParticlePositionHook {
public:
    static constexpr uint32_t kRingDefinition = 18;
    static constexpr uint32_t kDestinationDefinition = 24;
    static constexpr uint32_t kClickDefinition = 29;
    static constexpr uint32_t kAllyDefinition = 2066;
    static constexpr uint32_t kLinkDefinition = 2067;
    static constexpr uint32_t kFollowDefinition = 2150;
    static constexpr uint32_t kLargeAreaDefinition = 2065;
    static constexpr uint32_t kSmallAreaDefinition = 2215;
    static constexpr int kAllySlots = 5;
    static constexpr int kClickSlots = 20;
    static constexpr float kAllySeconds = 5.0f;
    static constexpr float kClickSeconds = 1.0f;
    static constexpr float kLargeAreaRadius = 1000.0f; // above this the large area instance
    // The instances made at init: three selection rings, the second-target ring, the
    // destination marker and the five ally rings.
    enum EMarker : int {
        MARKER_FRIENDLY = 0,
        MARKER_HOSTILE = 1,
        MARKER_MARKED = 2,
        MARKER_SECOND = 3,
        MARKER_DESTINATION = 4,
        MARKER_ALLY_FIRST = 5,
        MARKER_COUNT = 10,
    };
    enum EAreaMode : int { AREA_NONE = 0, AREA_LARGE = 1, AREA_SMALL = 2 };

    CMarkerFamily() = default;
    // The area marker's particle hook goes with the family.
    ~CMarkerFamily() override;
    CMarkerFamily(const CMarkerFamily&) = delete;
    CMarkerFamily& operator=(const CMarkerFamily&) = delete;

    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetWorld(IMarkerWorld* world) { m_pWorld = world; }

    // The commands of this family: 31, 36, 38, 40, 48, 58, 59 and 60; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    void AddFollowEffect(int32_t actorId);
    void RemoveFollowEffect(int32_t actorId);
    void PlayOrientedEffect(const S_VECTOR4* position, const float* direction, uint32_t soundId,
                            uint32_t definitionId, int32_t actorId);
    void AddTimedSpotEffect(float x, float y, float z, uint32_t definitionId, int32_t seconds);
    void ShowAllyMarker(int32_t slot, int32_t actorId);
    void ShowClickMarker(int32_t key, float x, float y, float z);
    void ShowAreaMarker(float x, float y, float z, float radius, int32_t colourIndex);
    void ShowLinkMarker(int32_t actorId);
    void RemoveLinkMarker();

    // The world matrix of the ring under a target: identity without one.
    S_MATRIX44 ComputeTargetMarkerMatrix(int which);

    // Hooks of the effect-command task.
    void Init();
    void Update(float dt);
    void Clear();
    void Reset();
    // The area marker's hooks, which run with the actor effects. Its init installs the particle
    // placement below on both area instances.
    void InitAreaMarker();
    void UpdateAreaMarker(float dt);
    void ResetAreaMarker();
    // The area marker's particle placement: x and z scaled about the centre by the shown
    // instance's radius, y on the ground + 40.
    S_VECTOR4 PlaceAreaParticle(const S_VECTOR4& particle);

    CEffectInstance* GetMarker(int marker) const { return marker >= 0 && marker < MARKER_COUNT ? m_apMarkers[marker] : nullptr; }
    CEffectInstance* GetAreaInstance(int mode) const;
    int32_t GetAreaMode() const { return m_nAreaMode; }
    int32_t GetAreaColourIndex() const { return m_nAreaColour; }
    float GetAllySeconds(int slot) const { return slot >= 0 && slot < kAllySlots ? m_aAllies[slot].fSeconds : 0.0f; }
    int32_t GetAllyActor(int slot) const { return slot >= 0 && slot < kAllySlots ? m_aAllies[slot].nActorId : 0; }
    int32_t GetClickKey(int slot) const { return slot >= 0 && slot < kClickSlots ? m_aClicks[slot].nKey : 0; }
    uint32_t GetClickHandle(int slot) const { return slot >= 0 && slot < kClickSlots ? m_aClicks[slot].nHandle : 0; }
    float GetClickSeconds(int slot) const { return slot >= 0 && slot < kClickSlots ? m_aClicks[slot].fSeconds : 0.0f; }
    uint32_t GetFollowHandle(int32_t actorId) const;
    size_t GetTimedSpotCount() const { return m_TimedSpots.size(); }
    uint32_t GetLinkHandle() const { return m_nLinkHandle; }
    int32_t GetLinkedActor() const { return m_nLinkedActor; }

private:
    struct S_ALLY_SLOT {
        float fSeconds = 0.0f;
        int32_t nActorId = 0;
    };
    struct S_CLICK_SLOT {
        int32_t nKey = 0; // 0: free
        float fSeconds = 0.0f;
        uint32_t nHandle = 0;
    };
    struct S_TIMED_SPOT {
        float fSeconds;
        uint32_t nHandle;
    };

    // Every particle of an area instance, after its step.
    void PlaceParticle(S_VECTOR4& position, uint32_t value) override;
    void UpdateTargetMarkers(float dt);
    void DestroyMarkers();
    CEffectCommandTask& Task() const;
    IMarkerWorld& World() const;

    CEffectInstance* m_apMarkers[MARKER_COUNT] = {};
    S_ALLY_SLOT m_aAllies[kAllySlots];
    S_CLICK_SLOT m_aClicks[kClickSlots];
    std::map<int32_t, uint32_t> m_Follows;
    std::list<S_TIMED_SPOT> m_TimedSpots;
    uint32_t m_nLinkHandle = 0;
    int32_t m_nLinkedActor = 0;

    CEffectInstance* m_pLargeArea = nullptr;
    CEffectInstance* m_pSmallArea = nullptr;
    int32_t m_nAreaColour = 0;
    int32_t m_nAreaMode = AREA_NONE;
    S_VECTOR4 m_vAreaCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_fAreaRadius = 0.0f;

    CEffectCommandTask* m_pTask = nullptr;
    IMarkerWorld* m_pWorld = nullptr;
};
