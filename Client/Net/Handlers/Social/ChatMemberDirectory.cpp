/*
 * Holds the one directory that supplies chat sender names, starting with a default whose lookups
 * return false and leave their outputs untouched.
 */
#include "Client/Net/Handlers/Social/ChatMemberDirectory.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

bool IChatMemberDirectory::FindPartyMemberName(int32_t /*partyMode*/, int32_t /*actorId*/, S_CHAR_NAME& /*name*/)
{
    return false;
}

bool IChatMemberDirectory::FindRaidMemberName(int32_t /*actorId*/, S_CHAR_NAME& /*name*/)
{
    return false;
}

bool IChatMemberDirectory::FindClanMemberName(int32_t /*actorId*/, wchar_t* /*name*/, int /*units*/)
{
    return false;
}

namespace {
// Defined before the slot, which takes it at construction: statics of one file are initialised in
// order.
IChatMemberDirectory s_DefaultDirectory;
CServiceSlot<IChatMemberDirectory> s_Slot(s_DefaultDirectory);
} // namespace

IChatMemberDirectory& GetChatMemberDirectory()
{
    return s_Slot.Get();
}

IChatMemberDirectory* SetChatMemberDirectory(IChatMemberDirectory* directory)
{
    return s_Slot.Install(directory);
}
