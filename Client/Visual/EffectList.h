#pragma once
// The game's own small effect objects (projectiles, trails, beams, markers, decals): seven
// fixed pools of plain records, one per object type 0..6, each with a free list and an active
// list. Handler modules take records and give them back in constant time; every frame the
// effect-command task runs the active records' update callbacks. Nothing is allocated after
// construction.
#include <cstddef>
#include <cstdint>

struct S_EFFECT_OBJ;
using EffectObjUpdateFn = void (*)(S_EFFECT_OBJ* record, float dt);

constexpr int kEffectObjTypeCount = 7;
// Bytes of each record that belong to its type and the module that uses it.
constexpr size_t kEffectObjTypeBytes = 192;

// The layout every record type starts with, so that one walker serves all types.
struct S_EFFECT_OBJ {
    S_EFFECT_OBJ* pNext;            // next record in the active list, or in the free list
    S_EFFECT_OBJ* pPrev;            // previous record in the active list (null for the head)
    int32_t anWords[7];             // the type's own words
    EffectObjUpdateFn pfnUpdate;    // per-frame callback, null = none
    uint8_t abTypeData[kEffectObjTypeBytes];
};

class CEffectList {
public:
    static constexpr uint32_t kPoolSizes[kEffectObjTypeCount] = {100, 80, 100, 100, 20, 100, 40};

    CEffectList();
    ~CEffectList();
    CEffectList(const CEffectList&) = delete;
    CEffectList& operator=(const CEffectList&) = delete;

    // Empties the active lists and rebuilds every free list from its pool, so that records are
    // handed out from the end of each pool towards its start.
    void ResetEffectLists();
    // Null when the type's pool is exhausted or the type lies outside 0..6 (after a debugger
    // line).
    S_EFFECT_OBJ* GetEffectObj(int type);
    // Null is ignored; returns the record (null for a type outside 0..6, after a debugger line).
    S_EFFECT_OBJ* ReleaseEffectObj(S_EFFECT_OBJ* record, int type);
    // Every active record's callback, types 0 to 6; a callback may release its own record.
    void UpdateEffectLists(float dt);

    S_EFFECT_OBJ* GetActiveHead(int type) const;
    uint32_t CountActive(int type) const;
    // The pool's first record (tests check the hand-out order).
    S_EFFECT_OBJ* GetPoolRecord(int type, uint32_t index) const;

private:
    S_EFFECT_OBJ* m_apPools[kEffectObjTypeCount] = {};
    S_EFFECT_OBJ* m_apActive[kEffectObjTypeCount] = {};
    S_EFFECT_OBJ* m_apFree[kEffectObjTypeCount] = {};
};
