#pragma once
// The target selector: selects and clears the two target records the game state holds (the
// current target and the second target of a pending action), by id from a click, by cycling
// through the visible candidates, and on the server's word. Every change goes to the server
// (select 20/1, clear 20/16) and is announced on the event bus, group 23: 15 current target set,
// 16 cleared, 17 second target set, 18 cleared.
#include <cstdint>
#include <vector>

#include "Client/Base/VectorMath.h"

class CActor;
class CGameClientSocket;
struct S_TARGET;

// The candidate filter bits of SelectNext.
constexpr int32_t kCandidateHostile = 0x01;
constexpr int32_t kCandidateFriendlyPlayer = 0x02;
constexpr int32_t kCandidateFriendlyNpc = 0x04;
constexpr int32_t kCandidateObject = 0x08;
constexpr int32_t kCandidateCorpse = 0x10;
constexpr int32_t kCandidateAll = 0x1F;

// Actors farther than this are never candidates.
constexpr float kCandidateRange = 10000.0f;

class CTargetSelector {
public:
    CTargetSelector(S_TARGET& current, S_TARGET& second);

    // Where the select and clear requests go (null: none can be sent, so every change fails).
    void SetSocket(CGameClientSocket* socket) { m_pSocket = socket; }

    // Mode 0, range 0, unlocked.
    void Clear();
    bool IsCurrentTarget(int32_t id) const;
    bool IsCurrentTargetActor(const CActor* actor) const;
    bool IsSecondTarget(int32_t id) const;
    // 1 when the current target changed to the actor.
    int32_t SelectActor(CActor* actor);
    int32_t SelectById(int32_t id);
    void ClearTarget();
    int32_t SelectSecondTarget(CActor* actor);
    void ClearSecondTarget();
    void CheckSecondTarget();
    // Counts the records' model-refresh timers down; a timer that runs out asks the actor task
    // to refresh that model's attachments.
    void Tick(float dt);
    // The server's selection (kind 1 current, 2 second); 1 for kinds 1 and 2.
    int32_t SelectFromReply(int32_t id, int32_t kind);
    // A pending action that needs a target: mode 0 ends it. Any pending ground action ends too.
    void SetPendingAction(int32_t mode, float range);
    // A pending action aimed at a point on the ground (kind 2): the ground-point marker bobs
    // over the point until the action is sent, replaced or cancelled.
    void SetPendingGroundPoint(const S_VECTOR4& point);
    void ClearPendingGroundPoint() { m_nPendingKind = 0; }
    // The point of a pending ground action; false while none is pending.
    bool GetPendingGroundPoint(S_VECTOR4& point) const;
    int32_t SelectNext(int32_t direction, int32_t depthSorted, int32_t filter);
    bool IsCandidate(CActor& actor, int32_t filter) const;
    void CollectCandidates(std::vector<CActor*>& out, int32_t depthSorted, int32_t filter) const;
    CActor* PickNext(int32_t direction, const std::vector<CActor*>& list, int32_t depthSorted) const;
    // The server fixes the current target (notice 143/40, 1) and lets it go (143/41, 0).
    void SetLocked(int32_t locked);
    // The target's position from its actor (for an object of id class 330 the nearest edge of
    // its collision block to the own player) and its horizontal distance from the own player;
    // nothing without the target's actor, the distance stays without the own actor.
    static void RefreshTarget(S_TARGET& target, const CActor* actor, const CActor* own);
    // The same with both actors found in the actor world.
    static void UpdateDistance(S_TARGET& target);

    int32_t GetMode() const { return m_nMode; }
    float GetRange() const { return m_fRange; }
    bool IsLocked() const { return m_nLocked != 0; }

private:
    bool SendSelect(int32_t kind, const S_TARGET& target);
    bool SendClear(int32_t kind);

    S_TARGET& m_Current;
    S_TARGET& m_Second;
    int32_t m_nMode = 0;
    float m_fRange = 0.0f;
    // Written by notices 143/40 (1) and 143/41 (0): the player can then neither change nor
    // clear the current target.
    int32_t m_nLocked = 0;
    // The pending action's kind (2 a ground point, 0 none) and its point.
    int32_t m_nPendingKind = 0;
    S_VECTOR4 m_vPendingPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    CGameClientSocket* m_pSocket = nullptr;
};
