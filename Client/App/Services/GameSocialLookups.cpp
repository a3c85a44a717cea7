/*
 * Looks up the own player and the first target in the game state and copies names within bounds.
 */
#include "Client/App/Services/GameSocialLookups.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"

void CopySocialName(wchar_t* out, int capacity, const wchar_t* text, int most)
{
    if (!out || capacity < 1)
        return;
    int i = 0;
    // With capacity 4 and most 10, "abcdef" gives "abc" and the terminator; a null text gives an
    // empty string.
    for (; text && i < most && i < capacity - 1 && text[i] != 0; ++i)
        out[i] = text[i];
    out[i] = 0;
}

bool GetOwnPlayerName(wchar_t* out, int capacity)
{
    const CActor* own = g_GameStateTask.GetPlayer();
    if (own == nullptr)
        return false;
    CopySocialName(out, capacity, own->m_Name.text, S_CHAR_NAME::kMaxUsed);
    return true;
}

// The id is written even when null is returned.
const CCharacter* GetFirstTargetCharacter(int32_t& id)
{
    id = g_GameStateTask.GetTargetId(0);
    return id != 0 ? g_GameStateTask.FindCharacter(static_cast<uint32_t>(id)) : nullptr;
}
