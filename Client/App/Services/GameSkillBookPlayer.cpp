#include "Client/App/Services/GameSkillBookPlayer.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIManager.h"

namespace {

// The own player as the local player (kind 1); null while there is none.
CLocalPlayer* OwnLocalPlayer()
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

// The system messages of the skill book go to the message log.
constexpr int kSystemMessageKind = 1;

} // namespace

bool CGameSkillBookPlayer::HasOwnPlayer() const
{
    return g_GameStateTask.GetPlayer() != nullptr;
}

uint8_t CGameSkillBookPlayer::GetCodeByte(uint8_t category) const
{
    const CLocalPlayer* player = OwnLocalPlayer();
    return player ? player->GetCodeByte(category) : 0;
}

int16_t CGameSkillBookPlayer::GetBonusValue() const
{
    const CLocalPlayer* player = OwnLocalPlayer();
    return player ? static_cast<int16_t>(player->m_nRangeBonus) : 0;
}

// The pool a learned slot pays from is the money; the point balance the learned-skill window shows
// is a word of its own.
void CGameSkillBookPlayer::SubtractPoolValue(uint32_t value)
{
    if (CLocalPlayer* player = OwnLocalPlayer())
        player->m_nMoney = static_cast<int32_t>(static_cast<uint32_t>(player->m_nMoney) - value);
}

void CGameSkillBookPlayer::PrintSystemMessage(int number, uint32_t value)
{
    const CActor* own = g_GameStateTask.GetPlayer();
    const wchar_t* format = GetText3(number);
    if (!own || !format || !*format)
        return;
    wchar_t text[UI_TEXT_CAPACITY];
    FormatText(text, format, static_cast<const wchar_t*>(own->m_Name.text), value);
    g_UIManager.ShowSystemMessage(text, kSystemMessageKind);
}
