/*
 * Keeps one replaceable pointer to the inventory in use and falls back to the game state's own
 * inventory while that pointer is null.
 */
#include "Client/GameState/OfferInventory.h"

#include "Client/GameState/GameStateTask.h"

namespace {

IOfferInventory* s_pInstalled = nullptr;

} // namespace

IOfferInventory* InstallOfferInventory(IOfferInventory* inventory)
{
    IOfferInventory* previous = s_pInstalled;
    s_pInstalled = inventory;
    return previous;
}

IOfferInventory& GetOfferInventory()
{
    return s_pInstalled ? *s_pInstalled : g_GameStateTask.GetInventory();
}
