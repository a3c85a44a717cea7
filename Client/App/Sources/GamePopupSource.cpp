/*
 * Supplies the popup windows with character data, the own player's values and the skill book, and
 * installs the maker of those windows. Each query reads the game state at the time of the call and
 * returns false, leaving the output untouched, when the character it needs is missing.
 */
#include "Client/App/Sources/GamePopupSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"

namespace {
CGamePopupSource s_Source;
CPopupWindowMaker s_Maker;
} // namespace

bool CGamePopupSource::FindCharacter(int32_t id, S_POPUP_CHARACTER& out)
{
    const CCharacter* character = g_GameStateTask.FindCharacter(static_cast<uint32_t>(id));
    if (character == nullptr)
        return false;
    out = S_POPUP_CHARACTER();
    // The level shown is the player character's level byte; other characters keep no level.
    if (const auto* player = dynamic_cast<const CPlayerCharacter*>(character)) {
        // At most one of the two flags is set. A character of neither type leaves both at their
        // defaults but still gets its gauges below, and the result is true.
        out.bPlayer = 1;
        out.nClass = player->GetClassCode();
        out.nLevel = player->m_nLevelByte;
    } else if (const auto* kind3 = dynamic_cast<const CCharacterKind3*>(character)) {
        out.bKind3 = 1;
        out.nTypeByte = kind3->m_nTypeByte;
    }
    out.nLife = character->m_nGauge1;
    out.nLifeMax = character->m_nGauge1Max;
    out.nSecond = character->m_nGauge2;
    out.nSecondMax = character->m_nGauge2Max;
    return true;
}

bool CGamePopupSource::GetOwnRequirementByte(uint8_t& value)
{
    // The cast gives null for a null pointer too, so a missing player and another actor type share
    // one check.
    const auto* player = dynamic_cast<const CPlayerCharacter*>(g_GameStateTask.GetPlayer());
    if (player == nullptr)
        return false;
    value = player->m_nLevelByte;
    return true;
}

const CSkillBook* CGamePopupSource::GetSkillBook()
{
    return &g_GameStateTask.GetSkillBook();
}

namespace {
const CLocalPlayer* OwnLocalPlayer()
{
    CActor* own = g_GameStateTask.GetPlayer();
    // The kind is tested before the static_cast, which checks nothing itself.
    return own != nullptr && own->GetKind() == 1 ? static_cast<const CLocalPlayer*>(AsPlayerCharacter(own)) : nullptr;
}
} // namespace

bool CGamePopupSource::GetOwnCodeByte(int32_t category, uint8_t& value)
{
    const CLocalPlayer* local = OwnLocalPlayer();
    if (local == nullptr)
        return false;
    value = local->GetCodeByte(category);
    return true;
}

bool CGamePopupSource::GetOwnSkillRate(int32_t& percent)
{
    const CLocalPlayer* local = OwnLocalPlayer();
    if (local == nullptr)
        return false;
    percent = local->m_nCostPercent;
    return true;
}

void InstallGamePopupWindows()
{
    // The source goes in before the maker and comes out after it, so no maker is installed without
    // a source.
    SetPopupGameSource(&s_Source);
    SetUIPopupMaker(&s_Maker);
}

void RemoveGamePopupWindows()
{
    SetUIPopupMaker(nullptr);
    SetPopupGameSource(nullptr);
}
