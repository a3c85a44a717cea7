#pragma once
// The chat member directory over the game state: a party line's sender is named by its entry
// among the own party's present members (the own group's in a raid), a raid line's by its place
// in the raid, a clan line's by the clan manager's member list.
#include "Client/Net/Handlers/Social/ChatMemberDirectory.h"

class CGameStateTask;

class CPartyMemberDirectory : public IChatMemberDirectory {
public:
    explicit CPartyMemberDirectory(CGameStateTask& gameState) : m_GameState(gameState) {}

    bool FindPartyMemberName(int32_t partyMode, int32_t actorId, S_CHAR_NAME& name) override;
    bool FindRaidMemberName(int32_t actorId, S_CHAR_NAME& name) override;
    bool FindClanMemberName(int32_t actorId, wchar_t* name, int units) override;

private:
    CGameStateTask& m_GameState;
};
