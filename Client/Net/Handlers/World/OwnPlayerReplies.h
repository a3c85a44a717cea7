#pragma once
// The replies that fill the own player and the account: each is decoded into the game state's own
// actor, listed characters and skill book (successful replies only; the category-2 handler
// completes their requests).
#include "Client/Net/Messages/Category2.h"

#include <cstdint>

class CGameStateTask;

struct COwnPlayerReplies
{
    static constexpr int32_t kMaxCodes = 18;
    static constexpr int32_t kMaxConditions = 30;

    // Reply 2/4: the own player's full information.
    static void ApplyInfo(CGameStateTask& gameState, const S_RES_2_4& record);
    // Reply 2/7: the listed characters (at most three, by their slot numbers 1 to 3).
    static void ApplyCharacterList(CGameStateTask& gameState, const S_RES_2_7& record);
    // Reply 2/34: the skill slot pages and skill marks.
    static void ApplySkillSlots(CGameStateTask& gameState, const S_RES_2_34& record);
};
