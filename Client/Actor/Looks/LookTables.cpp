/*
 * Answers the look code's table questions through one installable IActorLookTables object.
 * SetActorLookTables puts an object in the slot and GetActorLookTables hands back what the slot
 * holds, with s_NoTables as the fallback. The base-class lookups below report a missing table or
 * row by returning false.
 */
#include "Client/Actor/Looks/LookTables.h"

#include "Client/Actor/Looks/MotionFlagTable.h"

#include "Client/Data/GameTableSet.h"
#include "Client/Data/ModelDataResources.h"
#include "Client/Base/ServiceSlot.h"

#include <cstring>

namespace {
IActorLookTables s_NoTables;
CServiceSlot<IActorLookTables> s_Slot(s_NoTables);
} // namespace

bool IActorLookTables::FindItemRow(int32_t itemId, S_ITEM_ROW& row) const
{
    const S_RESOURCE_BLOB* table = GetTable01050016();
    if (!table || itemId < 0 || itemId >= GetEitEntryCount(table))
        return false;
    uint32_t room = 0;
    const uint8_t* entry = GetEitEntry(table, itemId, &room);
    if (!entry)
        return false;
    // Words past the entry's room read as 0.
    row = S_ITEM_ROW();
    // Whole words only, and no more than the row holds: a room of 10 bytes copies 8, so words 0
    // and 1 are filled and the others stay 0.
    const uint32_t bytes = room < sizeof(row.anWords) ? room & ~3u : static_cast<uint32_t>(sizeof(row.anWords));
    std::memcpy(row.anWords, entry, bytes);
    return true;
}

bool IActorLookTables::FindLinkKey(int32_t id, S_WAPT_RECORD& record) const
{
    const CGameTableSet* set = GetTableSet();
    if (!set || id < 0)
        return false;
    return GetWaptRecord(set->GetWapt(), static_cast<uint32_t>(id), record);
}

int32_t IActorLookTables::GetMotionFlags(int32_t action, int32_t variant, int32_t weaponFlag) const
{
    return GetMotionFlagTable().GetFlags(action, variant, weaponFlag);
}

IActorLookTables& GetActorLookTables()
{
    return s_Slot.Get();
}

IActorLookTables* SetActorLookTables(IActorLookTables* tables)
{
    return s_Slot.Install(tables);
}
