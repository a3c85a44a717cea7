#pragma once
// The root of every actor class: what the client knows of any server-placed thing (kind, id,
// position, heading, name, relation, the server's index), the bookkeeping of its detail requests
// and its two companions, the state interface and the visual holder.
#include <cstdint>

#include "Client/Actor/ActorDetailTracker.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Net/CharName.h"
#include "Client/Base/VectorMath.h"

struct S_RES_2_75;
struct S_RES_33_19;
struct S_NTF_153_6;

// The state of every character and object actor, in this slot order.
class IActorState {
public:
    virtual int32_t IsDead() const = 0;
    virtual int32_t GetAuxState() const = 0;
    virtual int32_t CanAct() const = 0;
    virtual int32_t CanMove() const = 0;

protected:
    ~IActorState() = default;
};

// Flags word bits.
constexpr uint32_t ACTOR_FLAG_LISTED = 0x1;      // named in the server's area listing
constexpr uint32_t ACTOR_FLAG_MARKED = 0x4;      // marker byte of the last object-detail reply
constexpr uint32_t ACTOR_FLAG_CHARACTER = 0x8;   // set by characters and kinds 13 to 15

// Request flags word bits.
constexpr uint32_t ACTOR_REQUEST_QUERY_PENDING = 0x2;   // a status query (request 20/2) is on its way

class CActor {
public:
    CActor(int32_t kind, int32_t id);
    virtual ~CActor();

    virtual int32_t GetCursorShape() { return 1; }
    virtual void Update(float frameTime, CActor& reference);
    virtual int32_t GetMenuCommands(int32_t* /*commands*/) { return 0; }
    virtual void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed);
    virtual void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed);
    virtual void RefreshDetails(int32_t& changed);
    virtual void RemoveFromView(int32_t& done);
    virtual void SetIndex(uint16_t index);
    virtual void Leave(int32_t& deleteIt);
    // The object-state notice; only object actors take it.
    virtual void ApplyObjectState(const S_NTF_153_6& /*notice*/) {}
    virtual int32_t HasVisibleModel() { return 0; }
    virtual int32_t IsVisibleFromCamera() { return 0; }
    virtual int32_t IsInLineOfSight() { return 0; }
    virtual uint16_t GetRadius() { return 0; }

    int32_t GetKind() const { return m_nKind; }
    int32_t GetId() const { return m_nId; }
    bool HasCharacterId() const { return IsCharacterId(m_nId); }
    bool IsHostile() const;
    bool AreDetailsLoaded() const { return m_Tracker.IsLoaded(); }
    void OnDetailRequestFailed(uint16_t serial) { m_Tracker.OnReply(serial, 0); }
    bool HasName(const wchar_t* text) const;
    float DistanceTo(const CActor& other) const;
    float HorizontalDistanceTo(const CActor& other) const;
    void UpdateCameraDepth();
    // The model the visual holder caches (characters and kinds 13 to 15); null otherwise.
    CActorModel* GetModel() const { return m_pVisual ? m_pVisual->GetModel() : nullptr; }

    uint32_t m_nFlags = 0;
    uint32_t m_nRequestFlags = 0;
    int32_t m_nChanged = 0;   // set when a detail changed what the windows show
    S_VECTOR4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_fReferenceDistance = 0.0f;
    float m_fCameraDepth = 0.0f;
    int32_t m_nDetailValue = 0;
    uint16_t m_nIndex = 0;
    int8_t m_nHeading = 0;
    int32_t m_nVariant = 1;
    int32_t m_nRelation = 0;
    int32_t m_nSecondVariant = 0;
    // The scene events (timed sequences of the scene-event task) that refer to this actor.
    int32_t m_nSceneEventRefs = 0;
    CActorDetailTracker m_Tracker;
    S_CHAR_NAME m_Name;
    IActorState* m_pState = nullptr;
    IActorVisual* m_pVisual = nullptr;

private:
    const int32_t m_nKind;
    const int32_t m_nId;
};

// Both texts have the same length and the same characters.
bool WideEquals(const wchar_t* a, const wchar_t* b);
// Sort predicates (ascending): b's reference distance, or camera depth, is greater than a's.
bool CompareActorDistance(const CActor* a, const CActor* b);
bool CompareActorCameraDepth(const CActor* a, const CActor* b);
