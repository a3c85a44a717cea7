/*
 * Keeps the installed bag in a service slot; s_NoBag serves while none is installed and answers a
 * search for a free slot with 11.
 */
#include "Client/GameState/InventoryBag.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

namespace {
IInventoryBag s_NoBag;
CServiceSlot<IInventoryBag> s_BagSlot(s_NoBag);
} // namespace

int32_t IInventoryBag::FindFreeBagSlot()
{
    CALYXO_STAND_IN("inventory: no bag yet, so every bag has its first slot free");
    return kFirstBagSlot;
}

IInventoryBag& GetInventoryBag()
{
    return s_BagSlot.Get();
}

IInventoryBag* SetInventoryBag(IInventoryBag* bag)
{
    return s_BagSlot.Install(bag);
}
