#include "Client/App/Sources/GamePlayerStatusSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/App/FullScreenImage.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/UIController.h"

#include <algorithm>
#include <cwchar>

namespace {
CGamePlayerStatusSource s_Source;

template <size_t N>
void CopyText(wchar_t (&dest)[N], const wchar_t* text)
{
    size_t i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < N; ++i)
        dest[i] = text[i];
    dest[i] = 0;
}

// The 24-byte stat block of the own player: stats A and B, the bonus-4 stat, then the signed
// stats of bonuses 12, 7, 5, 8, 6, 9, 10, 11 and 13, little-endian words.
constexpr int32_t kStatBlockBonuses[9] = {12, 7, 5, 8, 6, 9, 10, 11, 13};

uint16_t Word(const uint8_t* block, int index)
{
    return static_cast<uint16_t>(block[2 * index] | (block[2 * index + 1] << 8));
}
} // namespace

const S_PLAYER_STATUS* CGamePlayerStatusSource::FindOwnPlayer()
{
    CActor* own = g_GameStateTask.FindActor(g_GameStateTask.GetOwnPlayerId());
    if (own == nullptr || own->GetKind() != 1)
        return nullptr;
    const auto* local = static_cast<const CLocalPlayer*>(AsPlayerCharacter(own));
    S_PLAYER_STATUS& s = m_Status;
    s = S_PLAYER_STATUS();
    s.nId = local->GetId();
    s.nSignedByte = local->m_nHeading;
    s.nBadgeClass = local->m_nVariant;
    CopyText(m_szName, local->m_Name.text);
    s.pszName = m_szName;
    s.nGauge1 = local->m_nGauge1;
    s.nGauge1Max = local->m_nGauge1Max;
    s.nGauge2 = local->m_nGauge2;
    s.nGauge2Max = local->m_nGauge2Max;
    const int32_t conditions = std::min<int32_t>(local->m_Conditions.GetCount(), S_UI_EFFECT_LIST::kCapacity);
    for (int32_t i = 0; i < conditions; ++i) {
        const S_CONDITION* condition = local->m_Conditions.GetEntry(i);
        s.Conditions.aEntries[i].nEffectId = condition->nSkillId;
        s.Conditions.aEntries[i].fValue = condition->fRemaining;
    }
    s.Conditions.nCount = conditions;
    s.nLocationCode = static_cast<int32_t>(local->m_nLocationCode);
    // The rank number is the detail value that notice 129/33 sets.
    s.nRank = static_cast<int32_t>(local->m_nDetailByte);
    s.uStateWord = local->m_nStateWord;
    // No record of the protocol sets the alert flag: it stays 0.
    s.nAlertFlag = 0;
    s.nPartyMode = local->m_nPartyMode;
    // The mark is the class code 0..6, the one the formation window shows.
    s.nMarkCode = local->GetClassCode();
    // The badge fields are what the own player's information and notice 129/57 keep: the badge key
    // (value 40), the values D, E and F (values 23 to 25) and the rank key (value 42).
    s.nBadgeKey = local->m_nShowFlagA;
    s.uBadgeD = local->m_anLevelWords[0];
    s.uBadgeE = local->m_anLevelWords[1];
    s.uBadgeF = local->m_anLevelWords[2];
    s.nBadgeKey2 = local->m_nShowFlagB;
    const uint8_t* block = local->m_anStatBlock;
    s.uStatA = Word(block, 0);
    s.uStatB = Word(block, 1);
    s.anStats[4] = Word(block, 2);
    for (int i = 0; i < 9; ++i)
        s.anStats[kStatBlockBonuses[i]] = static_cast<int16_t>(Word(block, 3 + i));
    CopyText(m_szGreeting, local->GetText());
    s.pszGreeting = m_szGreeting;
    // The mode of notice 129/35: its amount counts down the seconds, its active flag is the pending
    // flag and its two flags are the choices.
    s.fCountdown = local->m_fModeAmount;
    s.nPendingFlag = local->m_nModeActive;
    s.nChoiceFlag1 = local->m_anModeFlags[0];
    s.nChoiceFlag2 = local->m_anModeFlags[1];
    s.nNamedActorId = static_cast<int32_t>(local->m_nLinkedActorId);
    for (int32_t i = 0; i < kPlayerStatusBonusCount; ++i)
        s.anBonuses[i] = local->GetStatBonus(i);
    return &s;
}

const IUIEffectSkills* CGamePlayerStatusSource::GetConditionSkills()
{
    return this;
}

bool CGamePlayerStatusSource::GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const
{
    return CSkillBookEffectSkills(g_GameStateTask.GetSkillBook()).GetEffectSkill(skillId, pKind, pIconCode);
}

int32_t CGamePlayerStatusSource::GetGlobalLocationCode()
{
    return static_cast<int32_t>(g_GameStateTask.m_nOwnLocation);
}

int32_t CGamePlayerStatusSource::GetPlayerControllerState()
{
    return g_PlayerController.GetState();
}

int32_t CGamePlayerStatusSource::GetCategory30State()
{
    return g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase;
}

const wchar_t* CGamePlayerStatusSource::FindCharacterName(int32_t id)
{
    const CCharacter* character = g_GameStateTask.FindCharacter(static_cast<uint32_t>(id));
    return character != nullptr ? character->m_Name.text : nullptr;
}

int32_t CGamePlayerStatusSource::GetTargetId()
{
    return g_GameStateTask.m_CurrentTarget.nId;
}

void CGamePlayerStatusSource::SelectTarget(int32_t id)
{
    g_GameStateTask.m_TargetSelector.SelectById(id);
}

void CGamePlayerStatusSource::ClearTarget()
{
    g_GameStateTask.m_TargetSelector.ClearTarget();
}

void CGamePlayerStatusSource::NotifyPartyBinding(int32_t bindingId)
{
    if (CUIController* party = g_UIControllerManager.GetController(kTaskPartyController.nId))
        party->Notify(bindingId, 0);
}

void CGamePlayerStatusSource::ShowScreenImage(int32_t imageId)
{
    ShowFullScreenUIImage(imageId);
}

void InstallGamePlayerStatus()
{
    SetPlayerStatusSource(&s_Source);
}

void RemoveGamePlayerStatus()
{
    SetPlayerStatusSource(nullptr);
}
