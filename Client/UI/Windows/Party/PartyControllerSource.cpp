#include "Client/UI/Windows/Party/PartyControllerSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Shared/StandIn/StandIn.h"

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
    if (CFormationController* formation = FindFormationController())
        formation->ShowErrorCode(2638);
}

void IPartyControllerSource::OnGroupChanged()
{
    CALYXO_STAND_IN("map panel: a changed party or raid does not refresh the map panel's group markers");
}

void IPartyControllerSource::RequestBoard()
{
    CALYXO_STAND_IN("field map controller: a formed party asks for no marker board");
}

namespace {
IPartyControllerSource s_Default;
CServiceSlot<IPartyControllerSource> s_Slot(s_Default);
} // namespace

IPartyControllerSource& GetPartyControllerSource()
{
    return s_Slot.Get();
}

IPartyControllerSource* SetPartyControllerSource(IPartyControllerSource* source)
{
    return s_Slot.Install(source);
}
