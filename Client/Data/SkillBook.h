#pragma once
// The skill book: one record per skill joined from four tables of the registry, and the own
// player's 40 skill slots as the server reports them. Main thread only.
#include "Client/Data/Formats/DataTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

constexpr uint32_t kSkillTableId = 0xFD38E805u;      // main row per skill
constexpr uint32_t kSkillLevelTableId = 0x4CCE3371u; // row per skill and level
constexpr uint32_t kSkillTextTableId = 0xE3347FA5u;  // name in column 0
constexpr uint32_t kSkillSecondTableId = 0x9E766DBEu;

// Use-flags of a level entry (the byte that S_SKILL_LEVEL_ENTRY::nWord5 holds): the own class may
// not use it, its countdown runs, the last use was refused, the gauge is below its cost, the target
// is out of its range, its type is switched off.
constexpr uint32_t kSkillFlagUnusable = 0x01;
constexpr uint32_t kSkillFlagCountingDown = 0x04;
constexpr uint32_t kSkillFlagRefused = 0x08;
constexpr uint32_t kSkillFlagGaugeLow = 0x10;
constexpr uint32_t kSkillFlagOutOfRange = 0x20;
constexpr uint32_t kSkillFlagTypeDisabled = 0x40;

constexpr int kSkillSlotCount = 40;
constexpr int kSkillLevelCount = 6;  // levels 0..5
constexpr int kSkillRowSlots = 7;    // the main row, then levels 0..5

// What the skill book needs of the own player. Without one installed there is no player.
class ISkillBookPlayer {
public:
    virtual ~ISkillBookPlayer() = default;
    // True when the own player's actor is in the actor map and has its object.
    virtual bool HasOwnPlayer() const = 0;
    // The player's byte for a category code.
    virtual uint8_t GetCodeByte(uint8_t category) const = 0;
    // The player's 16-bit bonus value.
    virtual int16_t GetBonusValue() const = 0;
    // Subtracts value from the player's 32-bit pool value.
    virtual void SubtractPoolValue(uint32_t value) = 0;
    // Prints system message number with the player and value.
    virtual void PrintSystemMessage(int number, uint32_t value) = 0;
};
void SetSkillBookPlayer(ISkillBookPlayer* player);
ISkillBookPlayer* GetSkillBookPlayer();

// One level's state: countdown, its start value, a running word (starts at 1), a shared word,
// the used flag and a further word.
struct S_SKILL_LEVEL_ENTRY {
    float fCountdown = 0.0f;
    float fStart = 0.0f;
    uint32_t nRunning = 1;
    uint32_t nShared = 0;
    uint32_t nUsed = 0;
    uint32_t nWord5 = 0;
};
static_assert(sizeof(S_SKILL_LEVEL_ENTRY) == 24, "a level entry is six words");

// The decoded skill-list reply: after a header word, a value, a count, 40 skill ids, 40 slot
// values and 40 slot entries.
struct S_SKILL_LIST_RECORD {
    uint32_t nHeader;                     // +0
    uint32_t nValue;                      // +4
    uint32_t nCount;                      // +8
    uint32_t anSkillIds[kSkillSlotCount]; // +12
    uint32_t anValues[kSkillSlotCount];   // +172
    uint32_t anEntries[kSkillSlotCount];  // +332
};
static_assert(sizeof(S_SKILL_LIST_RECORD) == 492, "the skill-list record is 492 bytes");

class CSkillRecord {
public:
    CTableRowRef m_aRows[kSkillRowSlots];     // [0] the main row, [1 + L] level L's row
    CTableRowRef m_TextRow;
    CTableRowRef m_SecondRow;
    S_SKILL_LEVEL_ENTRY m_aLevels[kSkillLevelCount];
    uint32_t m_nSkillId = 0;

    const CTableRowRef& GetMainRow() const { return m_aRows[0]; }
    // Level L's row (slot L + 1); level 0's row for L above 5.
    CTableRowRef GetLevelRow(uint8_t level) const;
    // Slot 1 for a single-level skill; else slot L + 1, or {null, 0} for L above 5.
    CTableRowRef GetLevelRowOrBase(uint8_t level) const;
    // 0 when the main row's column 3 is 10 or 8, else 1.
    int HasLevelEntries() const;
    // Entry 1 without level entries; else entry L for L in 1..5, entry 0 otherwise.
    S_SKILL_LEVEL_ENTRY& GetLevelEntry(uint8_t level);
    const S_SKILL_LEVEL_ENTRY& GetLevelEntry(uint8_t level) const;
    // The highest level 5..0 whose used flag is set; 0 when none.
    int GetTopLevel() const;
    // How many of levels 1..5 have their used flag set.
    int CountUsedLevels() const;
    // Column 1 of the main row as a float, plus the player's bonus when column 0 is nonzero.
    float GetCol1WithBonus() const;
    // Column 0 of the text row; false (nothing written) when the text row is invalid.
    bool GetNameText(std::wstring& name) const;
    bool HasNameText() const { return m_TextRow.IsValid(); }
    // Column 1 of the text row, the skill's description; false (nothing written) when the text
    // row is invalid.
    bool GetDescriptionText(std::wstring& description) const;
};

class CSkillBook {
public:
    // Clears the slots and the records and rebuilds the records from the four tables.
    void Build();
    // Zeroes the counters and the slots (records stay).
    void Clear();
    // Empty the record map; the map owns the records, which are freed with it.
    void ClearRecords() { DeleteRecords(true); }
    void DeleteRecords(bool destroy);
    void AddRecord(uint32_t skillId, const CTableRowRef& main, const CTableRowRef& text, const CTableRowRef& second);
    CSkillRecord* FindSkill(uint32_t skillId);
    const CSkillRecord* FindSkill(uint32_t skillId) const;
    size_t GetRecordCount() const { return m_Records.size(); }
    // Visits every record in skill-id order.
    template <class F>
    void ForEachRecord(F&& visit) const
    {
        for (const auto& record : m_Records)
            visit(*record.second);
    }

    uint32_t GetSlotSkillId(int slot) const;
    uint32_t GetSlotValue(int slot) const;
    uint8_t GetSlotLevel(int slot) const;
    void SetSlots(const S_SKILL_LIST_RECORD* record);
    int GetSlotState(int slot) const;
    void ConsumeSlot(int slot, bool mark);

    // The skill level last learned or forgotten.
    void SetLastChangedSkill(uint32_t skillId, uint8_t level)
    {
        m_nLastChangedSkill = skillId;
        m_nLastChangedLevel = level;
    }
    uint32_t GetLastChangedSkill() const { return m_nLastChangedSkill; }
    uint8_t GetLastChangedLevel() const { return m_nLastChangedLevel; }

    uint32_t IsSlotsReceived() const { return m_nSlotsReceived; }
    uint32_t GetServerValue() const { return m_nServerValue; }
    uint32_t GetSlotCount() const { return m_nSlotCount; }
    uint8_t GetStoredSlotState(int slot) const
    {
        return slot >= 0 && slot < kSkillSlotCount ? m_abSlotStates[slot] : 0;
    }

private:
    uint32_t m_nLastChangedSkill = 0;
    uint8_t m_nLastChangedLevel = 0;
    // 2 or 3 for a valid level row (3 when the row's required byte exceeds the player's byte),
    // 0 when the row is invalid.
    static int RowState(const CTableRowRef& row, const ISkillBookPlayer& player);

    std::map<uint32_t, std::unique_ptr<CSkillRecord>> m_Records;
    uint32_t m_nSlotsReceived = 0;
    uint32_t m_nServerValue = 0;
    uint32_t m_nSlotCount = 0;
    uint32_t m_anSkillIds[kSkillSlotCount] = {};
    uint32_t m_anValues[kSkillSlotCount] = {};
    uint32_t m_anEntries[kSkillSlotCount] = {};
    uint8_t m_abSlotStates[kSkillSlotCount] = {};
};
