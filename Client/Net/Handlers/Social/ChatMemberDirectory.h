#pragma once
// Where the chat lines of party, raid and clan members (notices 130/7 to 130/9) find their
// sender's name: the party manager's member entries and the clan manager's member list. The
// program's parts install their own answers (CPartyMemberDirectory for the party); the defaults
// find nobody.
#include "Client/Net/CharName.h"

#include <cstdint>

class IChatMemberDirectory {
public:
    virtual ~IChatMemberDirectory() = default;

    // The own party's member entry of the actor in the party mode (1: the party, 2: the raid's
    // groups): its name; false when the actor is no member there.
    virtual bool FindPartyMemberName(int32_t partyMode, int32_t actorId, S_CHAR_NAME& name);
    // The raid's member entry of the actor: its name; false when there is none.
    virtual bool FindRaidMemberName(int32_t actorId, S_CHAR_NAME& name);
    // The own clan's member name of the actor (at most units - 1 units and a terminator); false
    // when the clan does not list the actor.
    virtual bool FindClanMemberName(int32_t actorId, wchar_t* name, int units);
};

IChatMemberDirectory& GetChatMemberDirectory();
// Installs the directory (null puts the default back); returns what was installed before.
IChatMemberDirectory* SetChatMemberDirectory(IChatMemberDirectory* directory);
