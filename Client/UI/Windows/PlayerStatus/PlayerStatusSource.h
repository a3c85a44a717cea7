#pragma once
// What the player-status controller (0x50002) reads of the game: the own player's record as the
// status card shows it, the player controller's and the category-30 session's state words, the
// target, and the characters a message names. The program installs its source at game set-up;
// the default knows no player and changes nothing.
#include "Client/UI/Controls/UIStatusCell.h"

#include <cstdint>

constexpr int kPlayerStatusBonusCount = 14;
// The name cache of the controller: nine UTF-16 units, the last one kept for the terminator.
constexpr int kPlayerStatusNameCacheUnits = 9;

// The own player as the controller sees it; the source keeps it and refills it on every lookup.
struct S_PLAYER_STATUS {
    int32_t nId = 0;
    int8_t nSignedByte = 0;             // the actor's heading
    // The actor's variant word: 1..4 pick a badge image; its low byte is compared by windows.
    int32_t nBadgeClass = 0;
    const wchar_t* pszName = nullptr;   // never null while the record is handed out
    int32_t nLocationCode = 0;
    uint32_t uStateWord = 0;            // bits 8-9: the two-bit state field
    int32_t nRank = 0;
    int32_t nMarkCode = 0;              // 0..6
    int32_t nPartyMode = 0;
    int32_t nAlertFlag = 0;
    int32_t nGauge1 = 0, nGauge1Max = 0;
    int32_t nGauge2 = 0, nGauge2Max = 0;
    uint16_t uStatA = 0, uStatB = 0;
    // The stat of each bonus index; the bonus-4 stat is unsigned, the others signed (bonuses 4,
    // 6, 10 and 11 count tenths).
    int32_t anStats[kPlayerStatusBonusCount] = {};
    int32_t anBonuses[kPlayerStatusBonusCount] = {};
    // The conditions lying on the player: the first word of an entry is a skill-book id, the
    // second its remaining seconds.
    S_UI_EFFECT_LIST Conditions = {};
    uint8_t nBadgeKey = 0;
    uint16_t uBadgeD = 0, uBadgeE = 0, uBadgeF = 0;
    uint8_t nBadgeKey2 = 0;
    const wchar_t* pszGreeting = nullptr;   // never null while the record is handed out
    float fCountdown = 0.0f;
    int32_t nPendingFlag = 0;
    int32_t nChoiceFlag1 = 0;
    int32_t nChoiceFlag2 = 0;
    int32_t nNamedActorId = 0;

    int32_t GetStateField() const { return static_cast<int32_t>((uStateWord >> 8) & 3u); }
    // Entry n of the stat-bonus table; 0 outside 0..13.
    int32_t GetStatBonus(int32_t n) const { return n >= 0 && n < kPlayerStatusBonusCount ? anBonuses[n] : 0; }
    // Condition entry n; null when n is negative or not below the count. The count is never
    // trusted past the 30 entries: an n of 30 or more below it reads the first entry.
    const S_UI_EFFECT_ENTRY* GetCondition(int32_t n) const
    {
        if (n < 0 || n >= Conditions.nCount)
            return nullptr;
        return &Conditions.aEntries[n < S_UI_EFFECT_LIST::kCapacity ? n : 0];
    }
};

class IPlayerStatusSource {
public:
    virtual ~IPlayerStatusSource() = default;

    // The own player looked up by the own id in the actor map; null without one.
    virtual const S_PLAYER_STATUS* FindOwnPlayer() { return nullptr; }
    // The global location code (map number in bits 20 and up, area index in the low 14 bits).
    virtual int32_t GetGlobalLocationCode() { return 0; }
    // The player controller's state word (1..6 while it acts).
    virtual int32_t GetPlayerControllerState() { return 0; }
    // The category-30 session's state word.
    virtual int32_t GetCategory30State() { return 0; }
    // The name of the character with this id; null when no character has it.
    virtual const wchar_t* FindCharacterName(int32_t /*id*/) { return nullptr; }
    // The current target's id, 0 without a target.
    virtual int32_t GetTargetId() { return 0; }
    virtual void SelectTarget(int32_t /*id*/) {}
    virtual void ClearTarget() {}
    // Asks the party controller (0x5000E) to refresh one of its bindings.
    virtual void NotifyPartyBinding(int32_t /*bindingId*/) {}
    // Shows a UI image over the screen for a moment (the rank announcement's picture); nothing
    // when the image or its texture is missing.
    virtual void ShowScreenImage(int32_t /*imageId*/) {}
    // What the condition grids read of a condition's skill; null when nothing is known.
    virtual const IUIEffectSkills* GetConditionSkills() { return nullptr; }
};

// The source in force; never null.
IPlayerStatusSource& GetPlayerStatusSource();
// Installs the source (null restores the default); returns the previous one.
IPlayerStatusSource* SetPlayerStatusSource(IPlayerStatusSource* pSource);
