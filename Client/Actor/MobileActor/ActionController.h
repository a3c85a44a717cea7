#pragma once
// The action controller: decides which motion an actor's model plays. Requests (group, id,
// mode) queue behind the transition motions the motion tables prescribe; the queue head goes
// to the model and the queue moves on when the model reports the end of a motion. Characters
// add refusals, rests, random idle variants and the revive fade; object actors of kinds 13 to
// 15 add their own move and idle rules. Queue entries come from one pool shared by every
// controller.
#include <cstdint>

#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/Models/MotionController.h"

class CActor;
class CActorModel;
class CCharacter;

// One queued motion; nNext is the pool index of the following entry (-1 at the end).
struct S_MOTION_NODE {
    int32_t nGroup;
    int32_t nId;
    int32_t nMode;
    int32_t nNext;
};

// The motions played between two others: up to five (group, id, mode) triples.
struct S_MOTION_TRANSITION {
    int32_t nCount = 0;
    int32_t aMotions[5][3] = {};
};

// What the controller asks of the motion tables. The default reads the transitions of the
// motion transition table, the interruption rules of the model data set (of the installed look
// tables) and the persistent-motion marks of the action motions.
class IActionMotionRules {
public:
    virtual ~IActionMotionRules() = default;
    // The motions between from and to (each group, id, mode); false when none.
    virtual bool FindTransition(const int32_t from[3], const int32_t to[3], S_MOTION_TRANSITION& out) const;
    // Whether the motion playing (group, id, mode) may be cut off by the request.
    virtual bool MayInterrupt(const int32_t current[3], const int32_t request[3]) const;
    // Whether a motion below group 74 becomes the return target of later one-shot motions.
    virtual bool IsPersistentMotion(int32_t group, int32_t id, int32_t mode) const;
};

// The installed rules; never null.
IActionMotionRules& GetActionMotionRules();
// Installs rules (null restores the default); returns the previous ones (null for the default).
IActionMotionRules* SetActionMotionRules(IActionMotionRules* rules);

// The default group of a motion id (ids 0 to 15): 38 for id 5, 42 for id 6, else 0.
int32_t DefaultMotionGroup(int32_t id);

class CActionController : public IActionController, public IMotionListener {
public:
    static constexpr int32_t kPoolSize = 8192;
    static constexpr int32_t kNoNode = -1;

    // State flags.
    static constexpr uint32_t kStartPending = 0x1;
    static constexpr uint32_t kBehindOneShot = 0x2;
    static constexpr uint32_t kStanceStale = 0x4;
    static constexpr uint32_t kReviving = 0x8;
    static constexpr uint32_t kIdleVariants = 0x10;
    static constexpr uint32_t kVariantPlaying = 0x20;

    static constexpr float kFadeOutTime = 0.4f;
    static constexpr float kFadeInTime = 0.6f;

    CActionController();
    ~CActionController() override;
    CActionController(const CActionController&) = delete;
    CActionController& operator=(const CActionController&) = delete;

    void SetOwner(CActor* owner) { m_pOwner = owner; }
    CActor* GetOwner() const { return m_pOwner; }

    // The common core; 1 when queued (or already queued), 0 when refused.
    int32_t Play(int32_t group, int32_t id, int32_t mode, int32_t flags) override;
    virtual int32_t PlayMove(int32_t /*group*/) { return 0; }
    void PlayIdle() override {}
    void Update(float dt) override;
    virtual void ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const;

    void OnMotionEnd(int32_t user) override;
    IMotionListener* GetMotionListener() override { return this; }

    int32_t GetGroup(int32_t which) const override;
    int32_t GetId(int32_t which) const override;
    int32_t GetMode(int32_t which) const;
    void ClearQueue() override;
    // Unlinks a queued node and returns it to the pool; false when it was not queued.
    bool RemoveNode(int32_t node);
    void Reset() override;
    void OnStateChange(uint32_t oldWord, uint32_t newWord) override;
    void PlayRest(int32_t mode, int32_t flag) override;
    void StartReviveFade() override { StartFade(); }
    int32_t StartFade();
    void EndFade();
    // 1 with the resting flag in out for a character owner; 0 (out unchanged) otherwise.
    int32_t GetRestingFlag(int32_t& out) const;

    uint32_t GetStateFlags() const { return m_nState & 0x00FFFFFFu; }
    int32_t GetFadePhase() const { return static_cast<int32_t>(m_nState >> 24); }
    float GetTimer() const { return m_fTimer; }
    int32_t GetPersistentGroup() const { return m_nPersistentGroup; }
    int32_t GetPersistentId() const { return m_nPersistentId; }
    // Queue length and free pool entries, for the callers that check the pool.
    int32_t CountQueued() const;
    static int32_t CountFreeNodes();

protected:
    int32_t PlayCore(int32_t group, int32_t id, int32_t mode, int32_t flags);
    // The rest or idle for a posture mode (2: the reference node's, else the resting flag).
    int32_t Rest(int32_t mode, int32_t flag);
    void StartHead();
    CCharacter* GetCharacterOwner() const;
    CActorModel* GetModel() const;
    bool IsRidingCarrier() const;
    int32_t ReferenceNode() const { return m_nMarker != kNoNode ? m_nMarker : m_nHead; }
    void UpdateIdleVariants(float dt);
    void UpdateFade(float dt);
    virtual void UpdateStance() {}
    void RetryPending();

    int32_t m_nHead = kNoNode;
    int32_t m_nMarker = kNoNode;
    int32_t m_nTail = kNoNode;
    int32_t m_nPersistentGroup = 0;
    int32_t m_nPersistentId = 0;
    int32_t m_anBase[3] = {0, 0, 2};
    uint32_t m_nState = 0;   // flags; the fade phase in the top byte
    CActor* m_pOwner = nullptr;
    float m_fTimer = 0.0f;   // fade timer or idle-variant timer
    uint32_t m_nRowCount = 1;
    uint32_t m_nRow = 0;

private:
    int32_t NodeFor(int32_t which) const;
    bool Matches(int32_t node, int32_t group, int32_t id, int32_t mode) const;
    bool AppendMotion(int32_t group, int32_t id, int32_t mode, int32_t& node);
    bool AppendTransition(const int32_t from[3], const int32_t to[3]);
    void DropHead();
    void SetFadePhase(uint32_t phase) { m_nState = (m_nState & 0x00FFFFFFu) | (phase << 24); }
};

// Characters: refusals while dead or reviving, move-group mapping, rests and idle variants,
// the stance from the state word and the revive fade.
class CCharacterActionController : public CActionController {
public:
    int32_t Play(int32_t group, int32_t id, int32_t mode, int32_t flags) override;
    int32_t PlayMove(int32_t group) override;
    void PlayIdle() override;
    void Update(float dt) override;
    void ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const override;

protected:
    void UpdateStance() override;
};

// Object actors of kinds 13 to 15: turning groups follow the object state.
class CObjectActionController : public CActionController {
public:
    int32_t PlayMove(int32_t group) override;
    void PlayIdle() override;
    void ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const override;

private:
    int32_t GetObjectState() const;
};
