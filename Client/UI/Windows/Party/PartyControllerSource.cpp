#include "Client/UI/Windows/Party/PartyControllerSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

namespace {

void NoFormationController()
{
    CALYXO_STAND_IN("formation controller: raid invitations, leaving and raid commands of the party controller do nothing");
}

} // namespace

void IPartyControllerSource::RaidInviteCharacter(int32_t)
{
    NoFormationController();
}

void IPartyControllerSource::RaidInviteByName(const wchar_t*)
{
    NoFormationController();
}

void IPartyControllerSource::RaidLeaveOwnParty()
{
    NoFormationController();
}

void IPartyControllerSource::RaidLeave()
{
    NoFormationController();
}

void IPartyControllerSource::RaidRemoveParty(const wchar_t*)
{
    NoFormationController();
}

void IPartyControllerSource::RaidCancelInvitationByName(const wchar_t*)
{
    NoFormationController();
}

void IPartyControllerSource::RaidKickByName(const wchar_t*)
{
    NoFormationController();
}

void IPartyControllerSource::RaidChangeLeaderByName(const wchar_t*)
{
    NoFormationController();
}

void IPartyControllerSource::RaidShowNoTargetError()
{
    NoFormationController();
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
