#pragma once
// What the target controller (0x50015) reads of the game: the two target records' actors, the
// inspected player and the inspection values of the game state, the own player's id; and what it
// asks of its neighbours (the target selector, the skill-slot controller's pending pick). The program installs its source at game set-up; the default knows no target.
#include <cstdint>

constexpr int kTargetEffectCount = 30;
// The joined inspection texts: two table texts of at most seven characters each.
constexpr int kInspectionTextChars = 7;

// An actor of a target record as the target frames show it.
struct S_TARGET_ACTOR {
    int32_t nId = 0;
    int32_t nKind = 0;
    const wchar_t* pszName = nullptr;   // never null in a filled record
    int32_t nNameColour = 0;            // 1..8
    int32_t nGaugeA = 0, nGaugeAMax = 0;
    int32_t nGaugeB = 0, nGaugeBMax = 0;
    int32_t nLevel = 0;
    int32_t nClass = 0;                 // player characters: 1..6
    int32_t nTypeByte = 0;              // kind-3 characters: 1..8
    int32_t anEffectIds[kTargetEffectCount] = {};
    int32_t nEffectCount = 0;

    bool IsCharacter() const { return nKind >= 1 && nKind <= 3; }
    bool IsPlayerCharacter() const { return nKind == 1 || nKind == 2; }
};

// The inspected player's fields that the inspection window shows.
struct S_INSPECTED_PLAYER {
    int32_t nId = 0;
    const wchar_t* pszName = nullptr;       // never null in a filled record
    int32_t anBytes[2] = {};                // shown with text 283 of text table 1
    int32_t nWord = 0;                      // 1: text 403, 2: text 404
    int32_t nLevel = 0;
    int32_t nNumber = 0;
    int32_t nRankKey = 0;                   // key into table 0xD4CA5DDC
    int32_t nIconValue = 0;                 // 1..4
    const wchar_t* pszProfile = nullptr;    // never null in a filled record
};

// The game state's values of the last inspection.
struct S_INSPECTION_STATE {
    int32_t nByte = 0;                      // key into tables 0xD12EA0A9 and 0xC9179539
    const wchar_t* pszText = nullptr;       // null or empty: text 519
    int32_t nValue = 0;                     // 1..3: texts 635..637
};

// An item of the inspected player's equipment as its slot shows it.
struct S_INSPECTED_ITEM {
    int32_t nIconId = 0;
    int32_t nCount = 0;
    int32_t anMarks[2] = {};
};

class ITargetSource {
public:
    virtual ~ITargetSource() = default;

    // The actor of target record 0 (main) or 1 (second); false when the record is empty or its
    // actor is gone.
    virtual bool GetTargetActor(int /*which*/, S_TARGET_ACTOR& /*out*/) { return false; }
    // The main target record: its id (0 when empty) and type (1 character).
    virtual int32_t GetMainRecordId() { return 0; }
    virtual int32_t GetMainRecordType() { return 0; }
    virtual int32_t GetOwnPlayerId() { return 0; }
    virtual void SelectTarget(int32_t /*id*/) {}
    // The skill-slot controller's pending pick is aimed at id.
    virtual void OnTargetChosen(int32_t /*id*/) {}
    // The player character whose id the inventory keeps as the inspected player's; false when
    // there is none.
    virtual bool FindInspectedPlayer(S_INSPECTED_PLAYER& /*out*/) { return false; }
    // The inspected player again by id; false when it left.
    virtual bool GetPlayerCharacter(int32_t /*id*/, S_INSPECTED_PLAYER& /*out*/) { return false; }
    virtual S_INSPECTION_STATE GetInspectionState() { return S_INSPECTION_STATE(); }
    // Equipment slot `slot` of the last inspection; false when it is empty or out of range.
    virtual bool GetInspectedItem(int32_t /*slot*/, S_INSPECTED_ITEM& /*out*/) { return false; }
    // The inspection's state flags of equipment slots 0 and 1.
    virtual void GetInspectedSlotFlags(int32_t& flag0, int32_t& flag1) { flag0 = flag1 = 0; }
    // Command 0x5004A to the HUD panel (9, 0x30003): its target frame shows this actor.
    virtual void NameHudTarget(int32_t /*id*/) {}
};

// The source in force; never null.
ITargetSource& GetTargetSource();
// Installs the source (null restores the default); returns the previous one.
ITargetSource* SetTargetSource(ITargetSource* pSource);
