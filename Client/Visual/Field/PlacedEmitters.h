#pragma once
// Placed sounds and effects: objects of the field and ambient lines around the player carry a
// sound and an effect (an effect set record) that play only near the camera, only within the
// set's time-of-day window and not in the weathers its mask names. Two tables of at most 50
// entries each (objects by object id, ambient emitters by effect set id) keep what plays; the
// farthest entry makes room for a nearer one; entries end when they are not renewed in time or
// leave their range. The effects are pooled instances of the effect-command task, the sounds
// the sound manager's.
#include <cstdint>
#include <map>

#include "Client/Data/FieldServices.h"
#include "Client/Render/PlacedEmitterServices.h"
#include "Client/Visual/Effects/EffectDataTables.h"

// One placed emitter.
struct S_PLACED_EMITTER {
    S_VECTOR4 vPosition;      // as placed
    S_VECTOR4 vPoint;         // the position with w = 1
    float fDistance2;         // squared distance to the camera at the last update
    uint32_t nEffectId;       // effect definition id, 0 = none
    uint32_t nEffectHandle;   // pooled effect, 0 = none
    int32_t nRangeCheck;      // always 1
    uint32_t nSoundId;        // 0 = none
    void* pSoundHandle;       // the ambient table's 3-D sound, null = none
    float fRemaining;         // seconds until it ends unless renewed
    float fMaxDistance2;      // beyond this squared distance it ends
};

// What the placed emitters ask of their neighbours: the camera, the time of day and weather,
// the effect set table, the effect-command task and the sound manager. The program's answers
// come from GetGamePlacedEmitterWorld; tests install their own.
class IPlacedEmitterWorld {
public:
    virtual ~IPlacedEmitterWorld() = default;

    // The eye and the target point of the camera of the effect-command task's slot; false
    // when the slot holds no camera.
    virtual bool GetCamera(S_VECTOR4& eye, S_VECTOR4& target) = 0;
    virtual bool IsOptionalEffectsOn() = 0;
    virtual const S_EFFECT_SET_ENTRY* FindEffectSet(uint32_t setId) = 0;
    // The environment's day fraction (outside 0..1 before the time of day is known) and its
    // weather kind (1..6).
    virtual float GetDayFraction() = 0;
    virtual int32_t GetWeatherKind() = 0;

    // A pooled effect of the definition in the placed emitters' category; 0 when none is made.
    virtual uint32_t CreateEffect(uint32_t definitionId) = 0;
    // Gives the live effect of the handle its world matrix; false when the handle has none.
    virtual bool PlaceEffect(uint32_t handle, const S_MATRIX44& world) = 0;
    // Lets the effect fade out (at once while the effects option is off).
    virtual void ReleaseEffect(uint32_t handle) = 0;
    virtual void DestroyEffect(uint32_t handle) = 0;

    // An object's looping sound, started or moved and kept alive for the time.
    virtual void PlayObjectSound(uint32_t soundId, int32_t objectId, const S_VECTOR4& position,
                                 const S_EFFECT_SET_ENTRY& set, float time) = 0;
    virtual void StopObjectSound(uint32_t soundId, int32_t objectId) = 0;
    // A sound played once at a position.
    virtual void PlaySoundOnce(uint32_t soundId, const S_VECTOR4& position) = 0;
    // A 3-D sound under a handle (null when it does not start), its state, moves and end.
    virtual void* Play3DSound(uint32_t soundId, const S_VECTOR4& position, uint32_t minDistance,
                              uint32_t maxDistance) = 0;
    virtual bool IsSoundPlaying(void* handle) = 0;
    virtual void MoveSound(void* handle, const S_VECTOR4& position) = 0;
    virtual void StopSound(void* handle) = 0;
};

// The program's neighbours.
IPlacedEmitterWorld& GetGamePlacedEmitterWorld();

class CPlacedEmitters : public IPlacedEmitters {
public:
    static constexpr size_t kTableLimit = 50;
    // The effect category the placed effects are counted in.
    static constexpr int32_t kEffectCategory = 4;

    explicit CPlacedEmitters(IPlacedEmitterWorld* world = nullptr) : m_pWorld(world) {}
    ~CPlacedEmitters() override = default;
    CPlacedEmitters(const CPlacedEmitters&) = delete;
    CPlacedEmitters& operator=(const CPlacedEmitters&) = delete;

    // Null puts the program's neighbours back.
    void SetWorld(IPlacedEmitterWorld* world) { m_pWorld = world; }

    // IPlacedEmitters.
    bool FindEffectSetEntry(uint32_t setId, uint32_t& distance, int32_t& continuous) override;
    bool PlaceObjectEmitterOnce(const S_SOUND_EFFECT_POINT& point, float time, float distance2) override;
    bool PlaceObjectEmitterLooping(const S_SOUND_EFFECT_POINT& point, float time, float distance2) override;
    // Only while the optional effects are on (true otherwise).
    bool PlaceAmbientEmitter(const S_AMBIENT_EMITTER_PLACEMENT& placement) override;

    // The object table: false when refused (unknown or inactive set, no camera, the table full
    // of nearer entries), true otherwise (also when the object is beyond the distance).
    bool PlaceObjectEmitter(const S_SOUND_EFFECT_POINT& point, bool oneShot, float time, float distance2);
    // Ages both tables by the frame's seconds and ends what ran out of time or range.
    void UpdatePlacedEmitters(float seconds);
    // Ends every entry of both tables at once.
    void ClearPlacedEmitters();

    // Whether the set plays now: a camera, the time window (hours x 100 + minutes of the time
    // of day) and the weather mask.
    bool IsActive(const S_EFFECT_SET_ENTRY& set);

    const std::map<int32_t, S_PLACED_EMITTER>& GetObjectTable() const { return m_Objects; }
    const std::map<uint32_t, S_PLACED_EMITTER>& GetAmbientTable() const { return m_Ambient; }

private:
    IPlacedEmitterWorld& World() const;
    void RemoveObjectEntry(std::map<int32_t, S_PLACED_EMITTER>::iterator it, bool fade);
    void RemoveAmbientEntry(std::map<uint32_t, S_PLACED_EMITTER>::iterator it, bool fade);
    // The live effect of an entry placed with the matrix, made first when it has none.
    void RenewEffect(S_PLACED_EMITTER& entry, const S_MATRIX44& world);

    IPlacedEmitterWorld* m_pWorld;
    std::map<int32_t, S_PLACED_EMITTER> m_Objects;
    std::map<uint32_t, S_PLACED_EMITTER> m_Ambient;
};

// The hour and minute of a day fraction (its 0 is 06:00); false for a fraction outside 0..1.
bool GetTimeOfDayHM(float dayFraction, int32_t& hour, int32_t& minute);

// The field's octree effect entries as object emitters: each entry is an object of its own,
// known by a number given on first sight, placed with its position as world matrix.
class CPlacedEmitterFieldEffects : public IFieldEffects {
public:
    static constexpr int32_t kFirstEntryId = 0x40000000;

    explicit CPlacedEmitterFieldEffects(IPlacedEmitters& emitters) : m_Emitters(emitters) {}

    bool FindEffectSetEntry(uint32_t effectSet, uint32_t& range, int32_t& repeat) override;
    void StartLooping(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2) override;
    void StartOneShot(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2) override;
    // Forgets the numbers (a new map's entries start over).
    void Clear();

private:
    S_SOUND_EFFECT_POINT PointOf(const S_FIELD_EFFECT_ENTRY& entry);

    IPlacedEmitters& m_Emitters;
    std::map<const S_FIELD_EFFECT_ENTRY*, int32_t> m_Ids;
    int32_t m_nNextId = kFirstEntryId;
};

// The program's placed emitters and the field's effect entries over them.
CPlacedEmitters& GetGamePlacedEmitters();
CPlacedEmitterFieldEffects& GetGamePlacedFieldEffects();
