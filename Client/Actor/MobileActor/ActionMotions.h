#pragma once
// The action motions and the small shared pieces of character actions: the motion table that
// the action and skill tables index, the special id ranges, the action group lookup, the owner
// tokens of held motions and the effects that wait for a target's details.
#include <cstdint>

constexpr int32_t kActionMotionCount = 339;

// {group, id, mode, flags} per motion index; bit 0 of the flags marks a persistent motion.
extern const int32_t (&g_aActionMotions)[kActionMotionCount][4];

struct S_ACTION_MOTION {
    int32_t nGroup = 0;
    int32_t nId = 0;
    int32_t nMode = 0;
    int32_t nFlags = 0;
};

// The entry of a motion index; all zero for an index outside the table (indices come from
// data tables).
S_ACTION_MOTION GetActionMotion(int32_t index);

// The motion index: the first index of the table whose (group, id, mode) is the motion's key
// (group & 0xFFFF) | (id & 0xF) << 16 | (mode & 0xF) << 20; -1 when no entry has the key.
int32_t FindActionMotionIndex(int32_t group, int32_t id, int32_t mode);
// Bit 0 of the flags of the motion's entry; false for a motion the index does not hold.
bool IsPersistentActionMotion(int32_t group, int32_t id, int32_t mode);

// 20001..20999 and 25001..25999: no flash on start or hit.
bool IsActionId20000s(int32_t id);
bool IsActionId25000s(int32_t id);
inline bool IsSpecialActionId(int32_t id)
{
    return IsActionId20000s(id) || IsActionId25000s(id);
}

// The key of the first row of the action group table whose column 11, 12 or 13 holds the
// action id; 0 when none (or without the table).
int32_t FindActionGroup(int32_t actionId);

// A new owner token for a held motion: never 0.
uint32_t NextMotionOwnerToken();
// Sets the token counter (tests of its wrap-around).
void SetMotionOwnerTokenCounter(uint32_t value);

// An effect that waits until the details of its target arrive.
struct S_PENDING_EFFECT {
    uint32_t nActionId = 0;
    uint32_t nSourceId = 0;
};

// Keeps the effect for the target unless one already waits for it; false when one did.
bool AddPendingEffect(int32_t targetId, const S_PENDING_EFFECT& effect);
// Takes the effect waiting for the target out of the map; false when none waits.
bool TakePendingEffect(int32_t targetId, S_PENDING_EFFECT& out);
// Forgets the effect waiting for a target that leaves, or whose details will not come.
void DropPendingEffect(int32_t targetId);
size_t CountPendingEffects();
void ClearPendingEffects();
