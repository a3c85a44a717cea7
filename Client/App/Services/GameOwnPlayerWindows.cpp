/*
 * Passes events of the own player on to the match board's or the field map's controller, and drops
 * them when that controller is not there.
 */
#include "Client/App/Services/GameOwnPlayerWindows.h"

#include "Client/UI/UIController.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/Match/Controller50017.h"

namespace {

CController50017* FindMatchBoard()
{
    // The dynamic cast also gives null for a controller of another type under this id, so callers
    // need only one test.
    return dynamic_cast<CController50017*>(g_UIControllerManager.GetController(CController50017::kControllerId));
}

} // namespace

void CGameOwnPlayerWindows::OnMatchPlaceChecked(bool valid)
{
    CController50017* board = FindMatchBoard();
    if (!board)
        return;
    if (valid)
        board->ResetIndicators();
    else
        board->SetIndicators();
}

void CGameOwnPlayerWindows::OnOwnPlayerDied()
{
    if (CController50017* board = FindMatchBoard())
        board->ClearPending();
}

void CGameOwnPlayerWindows::OnSubAreaEntered()
{
    if (CFieldMapController* map = FindFieldMapController())
        map->RefreshSubArea();
}
