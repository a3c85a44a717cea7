#pragma once
// What the skill-slot controller reads and asks of the game: the own character (its slot set,
// timers and blocks), the current target, the player controller's walk into range, the skill
// book, and the HUD notices it passes on. The program installs its source at game set-up; the
// default has no character, no target and no skill book.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

class CSkillBook;

// The own character as the slot controller tests it before a use.
struct S_SKILL_SLOT_ACTOR {
    int32_t nId = 0;
    uint32_t nStateWord = 0;
    int32_t bControllerLocked = 0; // the player controller refuses input
    int32_t bBlocked = 0;          // the character's blocking word is set
    int32_t bCondition25000 = 0;   // a condition with an id in 25000..26000
    int32_t bCondition20000 = 0;   // a condition with an id in 20000..21000
    float fRecast = 0.0f;          // recast timer; a use waits while it is above 0
    float fCastTime = 0.0f;        // the running cast's full time
    float fCastRemaining = 0.0f;   // what is left of it
};

// Notice 150/74 as the controller reads it: the two actors already mapped to ids, the value, and
// the entry count as the server sent it (the controller checks it against the ten entries).
struct S_SKILL_SLOT_NOTICE {
    int32_t nFirstActor = 0;
    int32_t nSecondActor = 0;
    int32_t nValue = 0;
    uint32_t nCount = 0;
    int16_t anEntries[10] = {};
};

class ISkillSlotControllerSource {
public:
    virtual ~ISkillSlotControllerSource() = default;

    // False when the own actor is not in the actor map.
    virtual bool GetOwnActor(S_SKILL_SLOT_ACTOR& /*out*/) { return false; }
    // The own character's current slot set: its index and position p's skill id and level.
    virtual int32_t GetSetIndex() { return 0; }
    virtual uint32_t GetSetSkillId(int32_t /*position*/) { return 0; }
    virtual uint8_t GetSetSkillLevel(int32_t /*position*/) { return 0; }
    // The own character's two kind values (the kind-level filter of the first skill list).
    virtual void GetOwnKinds(int32_t& f, int32_t& g) { f = 0; g = 0; }
    virtual int32_t GetPointBalance() { return 0; }

    // The current target's id, 0 for none.
    virtual int32_t GetCurrentTarget() { return 0; }
    virtual bool IsHostile(int32_t /*actorId*/) { return false; }
    virtual void SelectTarget(int32_t /*actorId*/) {}
    // The target selector's pending action: what a pick looks for and how far it reaches.
    virtual void SetPendingTargetAction(int32_t /*targetKind*/, float /*range*/) {}

    // The player controller's state (6: walking into range to use something) and its end.
    virtual int32_t GetPlayerState() { return 0; }
    virtual void EndPlayerUseState() {}

    // Null without a skill book; ready once the server has sent the player's slots.
    virtual CSkillBook* GetSkillBook() { return nullptr; }
    virtual bool IsSkillBookReady() { return false; }
    // The skill book's reset counter.
    virtual uint32_t GetBookCounter() { return 0; }

    // Reads event (29, 23)'s record; false when there is none.
    virtual bool ReadNotice(TaskPayloadWord /*parameter*/, S_SKILL_SLOT_NOTICE& /*out*/) { return false; }
    // A HUD notice of a type with up to five words.
    virtual void SendNotice(int32_t /*type*/, const int32_t* /*words*/) {}
};

// The source in force; never null.
ISkillSlotControllerSource& GetSkillSlotControllerSource();
// Installs the source (null restores the default); returns the previous one.
ISkillSlotControllerSource* SetSkillSlotControllerSource(ISkillSlotControllerSource* pSource);
