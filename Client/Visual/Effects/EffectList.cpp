/*
 * Keeps the records of the small effect objects in one raw block per type and threads each block
 * onto a free list and an active list through the records' own links. Taking a record moves it
 * from the free head to the active head, and releasing it moves it back, so neither searches a
 * list. The frame update walks the active lists and runs the callbacks, which may release records
 * on the way. The constructor builds the lists, and a reset rebuilds them in place without
 * touching the blocks' addresses.
 */
#include "Client/Visual/Effects/EffectList.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "Client/Actor/Models/EffectModel.h"
#include "Shared/StandIn/StandIn.h"

// Before C++17 a static constexpr array that is indexed at run time needs this definition outside
// the class; later standards accept it as redundant.
constexpr uint32_t CEffectList::kPoolSizes[kEffectObjTypeCount];

namespace {

// Type 0 holds the handler modules' records; types 1 to 6 the effect primitives in kind order.
constexpr size_t kRecordSizes[kEffectObjTypeCount] = {
    sizeof(S_EFFECT_HANDLER_OBJ),        sizeof(S_EFFECT_RIBBON), sizeof(S_EFFECT_BILLBOARD),
    sizeof(S_EFFECT_ROTATED_BILLBOARD), sizeof(S_EFFECT_STREAK), sizeof(S_EFFECT_SPRITE),
    sizeof(S_EFFECT_BAND),
};

void ReportInvalidType(const char* where)
{
    char line[1024];
    std::snprintf(line, sizeof(line), "CEffectList(%s) Error : Invalid Effect Object Type\n", where);
    OutputDebugStringA(line);
}

} // namespace

CEffectList::CEffectList()
{
    // Every record type is a plain record of pointers, words and floats; the pools are raw
    // blocks aligned for the largest of them.
    for (int t = 0; t < kEffectObjTypeCount; ++t)
        m_apPools[t] = static_cast<uint8_t*>(::operator new(kRecordSizes[t] * kPoolSizes[t]));
    ResetEffectLists();
}

CEffectList::~CEffectList()
{
    ReleaseEffectShaders();
    for (uint8_t*& pool : m_apPools) {
        ::operator delete(pool);
        pool = nullptr;
    }
}

size_t CEffectList::GetRecordSize(int type)
{
    return type >= 0 && type < kEffectObjTypeCount ? kRecordSizes[type] : 0;
}

// Does no range check, so callers must pass a valid type and an index below the type's pool size.
S_EFFECT_OBJ* CEffectList::RecordAt(int type, uint32_t index) const
{
    return reinterpret_cast<S_EFFECT_OBJ*>(m_apPools[type] + kRecordSizes[type] * index);
}

// Active records are dropped without a last callback, and pointers to them held elsewhere then
// point at free records.
void CEffectList::ResetEffectLists()
{
    for (int t = 0; t < kEffectObjTypeCount; ++t) {
        m_apActive[t] = nullptr;
        m_apFree[t] = nullptr;
        for (uint32_t i = 0; i < kPoolSizes[t]; ++i) {
            S_EFFECT_OBJ* record = RecordAt(t, i);
            std::memset(record, 0, kRecordSizes[t]);
            // Kinds count from 0 while types 1 to 6 hold them, so type 1 is kind 0. This must
            // follow the memset, which would wipe what InitRecord sets.
            if (t > 0)
                CEffectPrimitives::InitRecord(t - 1, record);
            record->pNext = m_apFree[t];
            m_apFree[t] = record;
        }
    }
}

// Only the links are written here: the other fields, pfnUpdate included, keep what the record's
// previous user left in them.
S_EFFECT_OBJ* CEffectList::GetEffectObj(int type)
{
    if (type < 0 || type >= kEffectObjTypeCount) {
        ReportInvalidType("GetEffectObj");
        return nullptr;
    }
    S_EFFECT_OBJ* record = m_apFree[type];
    if (!record)
        return nullptr;
    m_apFree[type] = record->pNext;
    record->pNext = m_apActive[type];
    if (m_apActive[type])
        m_apActive[type]->pPrev = record;
    m_apActive[type] = record;
    record->pPrev = nullptr;
    return record;
}

// The type must be the one the record was taken under, because it selects the list heads that are
// relinked.
S_EFFECT_OBJ* CEffectList::ReleaseEffectObj(S_EFFECT_OBJ* record, int type)
{
    if (type < 0 || type >= kEffectObjTypeCount) {
        ReportInvalidType("ReleaseEffectObj");
        return nullptr;
    }
    if (!record)
        return nullptr;
    // Only an active record has a previous one or heads its list: one released already is left
    // as it is, so a second release cannot link it into the free list twice.
    if (!record->pPrev && m_apActive[type] != record)
        return record;
    if (record->pPrev) {
        record->pPrev->pNext = record->pNext;
        if (record->pNext)
            record->pNext->pPrev = record->pPrev;
    } else {
        m_apActive[type] = record->pNext;
        if (record->pNext)
            record->pNext->pPrev = nullptr;
    }
    // A free record must have no previous link, as the test for a second release relies on it.
    record->pPrev = nullptr;
    record->pNext = m_apFree[type];
    m_apFree[type] = record;
    return record;
}

void CEffectList::UpdateEffectLists(float dt)
{
    for (int t = 0; t < kEffectObjTypeCount; ++t) {
        S_EFFECT_OBJ* record = m_apActive[t];
        while (record) {
            // Records taken by a callback go to the head of their list, so one of the same type is
            // first updated next frame, one of a later type still in this one.
            S_EFFECT_OBJ* next = record->pNext; // read first: the callback may release the record
            if (record->pfnUpdate)
                record->pfnUpdate(record, dt);
            record = next;
        }
    }
    g_EffectModelRegistry.UpdateAll();
}

S_EFFECT_OBJ* CEffectList::GetActiveHead(int type) const
{
    return type >= 0 && type < kEffectObjTypeCount ? m_apActive[type] : nullptr;
}

uint32_t CEffectList::CountActive(int type) const
{
    uint32_t n = 0;
    for (const S_EFFECT_OBJ* r = GetActiveHead(type); r; r = r->pNext)
        ++n;
    return n;
}

S_EFFECT_OBJ* CEffectList::GetPoolRecord(int type, uint32_t index) const
{
    if (type < 0 || type >= kEffectObjTypeCount || index >= kPoolSizes[type])
        return nullptr;
    return RecordAt(type, index);
}
