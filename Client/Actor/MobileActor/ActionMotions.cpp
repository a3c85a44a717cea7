/*
 * Translates between action motion indices and (group, id, mode) triples, and keeps two small
 * stores for the rest of the client. A constant table gives the motion of an index, and a map
 * derived from it on first use answers the reverse question, which the persistence test builds on.
 * Action ids are matched to their group through a data table instead. The owner token counter and
 * the pending effects, at most one per target id, are shared by every caller and last until they
 * are reset or taken.
 */
#include "Client/Actor/MobileActor/ActionMotions.h"

#include <map>

#include "Client/Data/DataTableRegistry.h"

namespace {

constexpr uint32_t kActionGroupTableId = 0xA86EF228u;

struct S_ACTION_MOTION_TABLE {
    int32_t aRows[kActionMotionCount][4];
};

// The table is empty but for the motions the game's data name; unnamed indices stay zero and
// play nothing.
constexpr S_ACTION_MOTION_TABLE BuildActionMotions()
{
    S_ACTION_MOTION_TABLE t = {};
    const int32_t rows[][5] = {
        // index, group, id, mode, flags
        {1, 257, 6, 0, 2},
        {3, 1, 6, 0, 3},
        {14, 2, 15, 0, 3},
        {30, 288, 7, 0, 0},
        {40, 321, 6, 1, 0},   // raising the hands for a cast
        {41, 322, 6, 1, 0},   // a strike
        {42, 284, 6, 1, 0},   // flinching from a hit
        {43, 326, 6, 1, 1},   // a condition's held stance (persistent)
        {131, 56, 8, 0, 1},
        {213, 349, 6, 1, 0},
        {214, 350, 6, 1, 0},
        {267, 49, 7, 1, 0},
        {299, 49, 13, 1, 0},
        {338, 44, 6, 1, 3},
    };
    // The first column picks the slot and the other four fill it, so slot 131 becomes {56, 8, 0,
    // 1}. This runs at compile time, so an index outside the table stops the build.
    for (const auto& row : rows)
        for (int k = 0; k < 4; ++k)
            t.aRows[row[0]][k] = row[1 + k];
    return t;
}

constexpr S_ACTION_MOTION_TABLE s_ActionMotions = BuildActionMotions();

uint32_t s_nOwnerTokens = 0;

uint32_t MotionKey(int32_t group, int32_t id, int32_t mode)
{
    // Packs the group into bits 0 to 15, the id into 16 to 19 and the mode into 20 to 23: (44, 6,
    // 1) becomes 0x16002C. Ids and modes must stay below 16, or different motions share a key.
    return (static_cast<uint32_t>(group) & 0xFFFFu) | (static_cast<uint32_t>(id) & 0xFu) << 16 |
           (static_cast<uint32_t>(mode) & 0xFu) << 20;
}

// Built once from the table; empty entries name no motion.
const std::map<uint32_t, int32_t>& MotionIndex()
{
    static const std::map<uint32_t, int32_t> s_Index = [] {
        std::map<uint32_t, int32_t> index;
        for (int32_t i = 0; i < kActionMotionCount; ++i) {
            const int32_t* row = s_ActionMotions.aRows[i];
            // A slot counts as empty when group and id are both 0, whatever its mode. If two slots
            // name the same motion, emplace keeps the lower index.
            if (row[0] != 0 || row[1] != 0)
                index.emplace(MotionKey(row[0], row[1], row[2]), i);
        }
        return index;
    }();
    return s_Index;
}

std::map<int32_t, S_PENDING_EFFECT>& PendingEffects()
{
    static std::map<int32_t, S_PENDING_EFFECT> s_Map;
    return s_Map;
}

} // namespace

const int32_t (&g_aActionMotions)[kActionMotionCount][4] = s_ActionMotions.aRows;

S_ACTION_MOTION GetActionMotion(int32_t index)
{
    S_ACTION_MOTION out;
    // An index out of range yields the default-constructed motion rather than reading past the
    // table.
    if (index < 0 || index >= kActionMotionCount)
        return out;
    out.nGroup = g_aActionMotions[index][0];
    out.nId = g_aActionMotions[index][1];
    out.nMode = g_aActionMotions[index][2];
    out.nFlags = g_aActionMotions[index][3];
    return out;
}

int32_t FindActionMotionIndex(int32_t group, int32_t id, int32_t mode)
{
    const auto it = MotionIndex().find(MotionKey(group, id, mode));
    return it == MotionIndex().end() ? -1 : it->second;
}

bool IsPersistentActionMotion(int32_t group, int32_t id, int32_t mode)
{
    const int32_t index = FindActionMotionIndex(group, id, mode);
    // The index test has to come first, since -1 stands for an unknown motion. (56, 8, 0) finds
    // index 131, whose flag bit 0 is set, so it is persistent.
    return index >= 0 && (g_aActionMotions[index][3] & 1) != 0;
}

bool IsActionId20000s(int32_t id)
{
    // Both ends are inclusive, and the round number 20000 itself is outside.
    return id >= 20001 && id <= 20999;
}

bool IsActionId25000s(int32_t id)
{
    return id >= 25001 && id <= 25999;
}

int32_t FindActionGroup(int32_t actionId)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kActionGroupTableId);
    if (!table)
        return 0;
    // Scans in row order and returns the key of the first row holding the id in column 11, 12 or
    // 13. A result of 0 means either no match or no table.
    for (uint32_t i = 0; i < table->GetRowCount(); ++i) {
        const CTableRowRef row{table, static_cast<int32_t>(i)};
        if (row.GetInt(11) == actionId || row.GetInt(12) == actionId || row.GetInt(13) == actionId)
            return table->GetKey(i, 0);
    }
    return 0;
}

uint32_t NextMotionOwnerToken()
{
    ++s_nOwnerTokens;
    // Zero is never handed out: after 0xFFFFFFFF the counter wraps and continues with 1.
    if (s_nOwnerTokens == 0)
        s_nOwnerTokens = 1;
    return s_nOwnerTokens;
}

void SetMotionOwnerTokenCounter(uint32_t value)
{
    // The next token is value + 1, not value itself.
    s_nOwnerTokens = value;
}

bool AddPendingEffect(int32_t targetId, const S_PENDING_EFFECT& effect)
{
    // A target that already has an effect keeps it; the new one is dropped and false is returned.
    return PendingEffects().emplace(targetId, effect).second;
}

bool TakePendingEffect(int32_t targetId, S_PENDING_EFFECT& out)
{
    const auto it = PendingEffects().find(targetId);
    if (it == PendingEffects().end())
        return false;
    // The effect is copied out before the erase, which invalidates the iterator. Each effect can
    // thus be taken once, and out stays untouched when there is none.
    out = it->second;
    PendingEffects().erase(it);
    return true;
}

void DropPendingEffect(int32_t targetId)
{
    PendingEffects().erase(targetId);
}

size_t CountPendingEffects()
{
    return PendingEffects().size();
}

void ClearPendingEffects()
{
    PendingEffects().clear();
}
