/*
 * Supplies the default bodies of the raid and map commands and holds the source that the party
 * controller talks to. Each command looks its target controller up at the moment of the call and
 * does nothing when the finder returns null, so callers need no check of their own. A derived
 * source that overrides one of these methods replaces the forwarding. Callers reach the active
 * source through GetPartyControllerSource.
 */
#include "Client/UI/Windows/Party/PartyControllerSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/Formation/FormationController.h"

// The raid variants go to the formation controller in the hub's table.
void IPartyControllerSource::RaidInviteCharacter(int32_t id)
{
    if (CFormationController* formation = FindFormationController())
        formation->InviteCharacter(id);
}

void IPartyControllerSource::RaidInviteByName(const wchar_t* name)
{
    if (CFormationController* formation = FindFormationController())
        formation->InviteByName(name);
}

void IPartyControllerSource::RaidLeaveOwnParty()
{
    if (CFormationController* formation = FindFormationController())
        formation->LeaveOwnRaidParty();
}

void IPartyControllerSource::RaidLeave()
{
    if (CFormationController* formation = FindFormationController())
        formation->LeaveRaid();
}

void IPartyControllerSource::RaidRemoveParty(const wchar_t* name)
{
    if (CFormationController* formation = FindFormationController())
        formation->RemovePartyByName(name);
}

void IPartyControllerSource::RaidCancelInvitationByName(const wchar_t* name)
{
    if (CFormationController* formation = FindFormationController())
        formation->CancelInvitationByName(name);
}

void IPartyControllerSource::RaidKickByName(const wchar_t* name)
{
    if (CFormationController* formation = FindFormationController())
        formation->KickByName(name);
}

void IPartyControllerSource::RaidChangeLeaderByName(const wchar_t* name)
{
    if (CFormationController* formation = FindFormationController())
        formation->ChangeLeaderByName(name);
}

void IPartyControllerSource::RaidShowNoTargetError()
{
    // The code is fixed here, so the party controller needs no knowledge of it and the formation
    // controller does the showing.
    if (CFormationController* formation = FindFormationController())
        formation->ShowErrorCode(2638);
}

void IPartyControllerSource::OnGroupChanged()
{
    if (CFieldMapController* map = FindFieldMapController())
        map->OnGroupChanged();
}

void IPartyControllerSource::RequestBoard()
{
    if (CFieldMapController* map = FindFieldMapController())
        map->RequestBoard();
}

namespace {
// Declared before the slot because the slot's constructor takes it, and objects in one file are
// built in order of declaration.
IPartyControllerSource s_Default;
CServiceSlot<IPartyControllerSource> s_Slot(s_Default);
} // namespace

IPartyControllerSource& GetPartyControllerSource()
{
    return s_Slot.Get();
}

IPartyControllerSource* SetPartyControllerSource(IPartyControllerSource* source)
{
    // Keeping the returned pointer lets a caller put the earlier source back later.
    return s_Slot.Install(source);
}
